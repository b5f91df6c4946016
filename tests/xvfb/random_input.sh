#!/usr/bin/env bash
# Random input for the calculator on a real X display (ctest random_input):
# the fixed sequences, then clicks, keys, menu commands, clipboard texts and
# restarts drawn from a seed, in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer. The driver is tests/xvfb/random_input/.
#
#   random_input.sh NUMBREL NUMBREL_CLI OUT_DIR [driver options...]
#
# Options (random_input.py --help): --seed N, --actions N, --seconds S,
# --random-only, --sequences-only, --sequence NAME, --replay LOG [--shrink],
# --display N. SEED and ACTIONS in the environment stand for the first two.
# Exit 77 (ctest: skipped) when Xvfb, openbox, xclip, xprop, ImageMagick or
# python3-xlib are missing (scripts/deps.sh installs them).
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
app="$1" cli="$2" out="$3"
shift 3
for tool in Xvfb openbox xclip xprop import; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (scripts/deps.sh installs xvfb, openbox, xclip, x11-utils, imagemagick)"
    exit 77
  fi
done
# Debian's python3-xlib belongs to Debian's Python, which another python3
# earlier on the PATH may not see.
python=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c "import Xlib.ext.xtest" 2>/dev/null; then
    python="$candidate"
    break
  fi
done
if [ -z "$python" ]; then
  echo "SKIPPED: python3-xlib is missing (scripts/deps.sh installs it)"
  exit 77
fi
# No bytecode caches in the source tree.
export PYTHONDONTWRITEBYTECODE=1
exec "$python" "$here/random_input/random_input.py" "$app" "$cli" "$here/../../examples" "$out" "$@"
