#!/usr/bin/env bash
# Builds the Debian package with CPack: scripts/package.sh [build folder]
# Prints the package's path, FOLDER/numbrel-pro_<version>_amd64.deb. Its
# library dependencies are computed from the binaries (dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh >&2  # only the package's path goes to standard output
dir="${1:-build}"
scripts/build.sh "$dir" >/dev/null
rm -f "$dir"/numbrel-pro_*.deb
(cd "$dir" && cpack -G DEB >cpack.log 2>&1) || { cat "$dir/cpack.log" >&2; exit 1; }
ls "$dir"/numbrel-pro_*_amd64.deb
