#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop reads:
# the desktop entry, the AppStream metadata, the icons, the manual pages and
# the help where the installed program looks for it.
#   validate_desktop_files.sh BUILD_DIR
set -euo pipefail
build="$1"
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || {
    echo "SKIPPED: $tool is missing (scripts/deps.sh installs desktop-file-utils, appstream)"
    exit 77
  }
done
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
failures=0
for path in bin/numbrel bin/numbrel-cli "share/doc/numbrel-pro/Numbrel Pro help.htm" \
  share/man/man1/numbrel.1.gz share/man/man1/numbrel-cli.1.gz share/applications/numbrel-pro.desktop \
  share/icons/hicolor/128x128/apps/numbrel-pro.png share/icons/hicolor/256x256/apps/numbrel-pro.png \
  share/icons/hicolor/scalable/apps/numbrel-pro.svg share/metainfo/pro.numbrel.NumbrelPro.metainfo.xml; do
  [ -e "$prefix/$path" ] || { echo "not installed: $path"; failures=$((failures + 1)); }
done
desktop-file-validate "$prefix/share/applications/numbrel-pro.desktop" || failures=$((failures + 1))
appstreamcli validate --no-net "$prefix/share/metainfo/pro.numbrel.NumbrelPro.metainfo.xml" || failures=$((failures + 1))
# The manual pages name their programs.
for page in numbrel numbrel-cli; do
  zcat "$prefix/share/man/man1/$page.1.gz" | grep -q "^\\.TH ${page^^} 1" ||
    { echo "$page.1.gz: no title line"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ]
