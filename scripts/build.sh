#!/usr/bin/env bash
# Configures and builds one configuration: native, native-asan, native-release,
# win64 or win32.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cfg="${1:?usage: build.sh native|native-asan|native-release|win64|win32 [targets...]}"; shift || true
bdir="$root/build/$cfg"
args=(-S "$root" -B "$bdir" -G Ninja)
case "$cfg" in
  native)         args+=(-DCMAKE_BUILD_TYPE=Debug) ;;
  native-asan)    args+=(-DCMAKE_BUILD_TYPE=Debug -DHW_SANITIZE=ON) ;;
  native-release) args+=(-DCMAKE_BUILD_TYPE=Release -DHW_BENCH=ON) ;;
  win64)          args+=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake") ;;
  win32)          args+=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake") ;;
  *) echo "unknown configuration: $cfg" >&2; exit 2 ;;
esac
# ccache keeps rebuilds cheap across clean clones and work trees of the
# same sources (paths below the parent folder are hashed relative).
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
[ -f "$bdir/CMakeCache.txt" ] || cmake "${args[@]}" >/dev/null
cmake "${args[@]}" >/dev/null
if [ $# -gt 0 ]; then cmake --build "$bdir" --target "$@"; else cmake --build "$bdir"; fi
