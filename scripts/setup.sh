#!/usr/bin/env bash
# Installs what building and testing Tessarin needs, and only what is missing, on Debian 12 and later
# and on Ubuntu 24.04 (as root, or through sudo where it is present).
#   setup.sh               everything: the programs, their tests, packaging and validation tools
#   setup.sh --programs    only what building the two programs needs
set -euo pipefail

# The programs (with Qt's Chinese texts they show), their man pages and their package.
program_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libxkbcommon-dev libgl-dev qt6-translations-l10n
  libicu-dev
  help2man dpkg-dev file
)
# The tests: GoogleTest, the benchmarks' SQLite, clang for the fuzzers (its runtime is added below),
# independent readers, a virtual display with a window manager and accessibility, the font, node for
# mdb-reader, and the validators of what installs.
test_packages=(
  libgtest-dev libgmock-dev libsqlite3-dev
  clang
  mdbtools
  xvfb xauth xdotool imagemagick x11-apps x11-xserver-utils openbox wmctrl
  at-spi2-core dbus-x11 python3-pyatspi gir1.2-atspi-2.0
  fonts-arphic-uming
  manpages-zh
  nodejs npm
  desktop-file-utils appstream lintian man-db
)

packages=("${program_packages[@]}")
[[ ${1:-} == --programs ]] || packages+=("${test_packages[@]}")

SUDO=()
if [[ $(id -u) != 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: not root and no sudo: run this as root" >&2; exit 1; }
  SUDO=(sudo)
fi
updated=no

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# install_missing PACKAGE...: installs those that are not installed yet
install_missing() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  # node and npm may come from outside Debian on some machines; they are fine as they are.
  if command -v node >/dev/null && command -v npm >/dev/null; then
    local filtered=()
    for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
    missing=("${filtered[@]+"${filtered[@]}"}")
  fi
  ((${#missing[@]})) || return 0
  echo "setup: installing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [[ $updated == no ]]; then
    "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    updated=yes
  fi
  "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"

if [[ ${1:-} == --programs ]]; then
  echo "setup: what building the programs needs is installed"
  exit 0
fi

# The sanitizer and libFuzzer runtime of the distribution's default clang, whatever its version.
clang_major=$(clang -dumpversion | cut -d. -f1)
install_missing "libclang-rt-$clang_major-dev"
echo "setup: every package is installed"

# mdb-reader, an independent reader used only by the interop tests.
here=$(cd "$(dirname "$0")/.." && pwd)
if [[ ! -d $here/tests/interop/node_modules/mdb-reader ]]; then
  echo "setup: installing npm package mdb-reader@3 into tests/interop"
  (cd "$here/tests/interop" && npm install --no-audit --no-fund --silent) || echo "setup: mdb-reader could not be installed; its interop tests will skip"
fi
