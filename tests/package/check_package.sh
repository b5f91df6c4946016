#!/usr/bin/env bash
# Checks a built Debian package: check_package.sh numbrel-pro_<version>_amd64.deb
# Its files (programs, help, manual pages, desktop entry, icons, metainfo),
# computed library dependencies, the desktop entry and metainfo validators,
# and lintian without errors.
set -euo pipefail
deb="$1"
# Every line of the listing is "mode owner size date time ./path"; the path
# may hold spaces ("Numbrel Pro help.htm").
contents="$(dpkg-deb -c "$deb" | sed -E 's/^([^ ]+ +){5}//; s|^\./|/|')"
failures=0
for path in \
  /usr/bin/numbrel /usr/bin/numbrel-cli \
  "/usr/share/doc/numbrel-pro/Numbrel Pro help.htm" \
  /usr/share/doc/numbrel-pro/copyright /usr/share/doc/numbrel-pro/changelog.gz \
  /usr/share/man/man1/numbrel.1.gz /usr/share/man/man1/numbrel-cli.1.gz \
  /usr/share/applications/numbrel-pro.desktop \
  /usr/share/icons/hicolor/128x128/apps/numbrel-pro.png \
  /usr/share/icons/hicolor/256x256/apps/numbrel-pro.png \
  /usr/share/icons/hicolor/scalable/apps/numbrel-pro.svg \
  /usr/share/metainfo/pro.numbrel.NumbrelPro.metainfo.xml; do
  if ! grep -qxF "$path" <<<"$contents"; then
    echo "missing from the package: $path"
    failures=$((failures + 1))
  fi
done
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libqt6widgets6 libqt6multimedia6 libc6 fonts-liberation2; do
  grep -q "$library" <<<"$depends" || { echo "no dependency on $library"; failures=$((failures + 1)); }
done

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/numbrel-pro.desktop" || failures=$((failures + 1))
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/pro.numbrel.NumbrelPro.metainfo.xml" || failures=$((failures + 1))

# lintian also formats the manual pages and reports what groff complains of.
lintian --fail-on error --tag-display-limit 0 "$deb" || failures=$((failures + 1))
[ "$failures" -eq 0 ] || { echo "the package has $failures problem(s)"; exit 1; }
echo "package ok: $deb"
