#!/usr/bin/env bash
# Installs the Debian packages the builds, tests and the scan need, when any
# is missing. Safe to run again: it does nothing when all are present.
set -euo pipefail
pkgs=(
  cmake ninja-build g++ make git ca-certificates ccache
  googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  nsis zip
  libz-mingw-w64-dev zlib1g-dev nlohmann-json3-dev unzip
  wine wine64 xvfb xauth xz-utils util-linux python3
  fonts-wine imagemagick
  libhivex-bin libwin-hivex-perl
  wine32:i386
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  # 32-bit Wine (a WoW64 prefix for the 32-bit build's tests) comes from
  # the i386 architecture.
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# 32-bit Wine makes the test prefix a WoW64 one, so SysWOW64 holds real files
# and 32-bit registrations can be checked against it.
if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing: wine32:i386"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends wine32:i386
fi
