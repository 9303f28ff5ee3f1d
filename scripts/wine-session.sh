#!/usr/bin/env bash
# Keeps one wineserver alive for a whole test run, so that each test binary
# does not pay Wine's cold start; creates the build tree's prefix if needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bdir="${HW_WIN_BUILD:-$root/build/win64}"
export WINEPREFIX="$bdir/wineprefix" HOME="$bdir/winehome" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
mkdir -p "$HOME"
case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
    . "$root/cmake/wine-prefix.sh"
    hw_ensure_prefix "$bdir"   # before the server starts: a stale prefix is made again
    wineserver -p 2>/dev/null || true   # already running: keep it
    ;;
  stop) wineserver -k 2>/dev/null || true ;;
  *) echo "usage: wine-session.sh start|stop" >&2; exit 2 ;;
esac
