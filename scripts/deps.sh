#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are missing.
# Quick and silent when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev
  libpalm-pdb-perl  # an independent reader and writer of database files, for interchange tests
  clang libclang-rt-14-dev  # the fuzz target: clang with libFuzzer and the sanitizers
  # The window, controls and drawing (host/qt), and the metric-compatible
  # faces the platform fonts are drawn with, so text looks the same everywhere:
  # Liberation Sans for "Arial", fonts-wine's Tahoma for "Tahoma"; DejaVu is
  # the desktop's own text (command bar, menus).
  qt6-base-dev libgl-dev fonts-liberation2 fonts-wine fonts-dejavu-core
  libfontconfig-dev  # its set-up is started early, on a thread (host/qt/fonts.cpp)
  qt6-multimedia-dev  # the click played from memory and the desktop's system sounds
  # The installed files and the Debian package: their checkers and the
  # package's computed dependencies (dpkg-shlibdeps comes with dpkg-dev).
  desktop-file-utils appstream lintian dpkg-dev file
  # The smoke test on a real X display: a virtual server, a small window
  # manager, input and screenshots.
  xvfb openbox xdotool imagemagick x11-utils
  # The random-input test: its driver (Python with X protocol and XTEST
  # bindings), clipboard texts set from outside, stacks of a hung process.
  python3-xlib xclip gdb
)

# Scripts that need more (the benchmarks' Lua) name it as arguments.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
