#!/usr/bin/env bash
# Runs a Windows program under Wine with the prefix of this build tree.
# The prefix is created on first use; HOME is private so that nothing the
# program does (shortcuts, desktop files) lands in the real home folder.
set -uo pipefail
exe="$1"; shift
build_dir="${HW_BUILD_DIR:-$(cd "$(dirname "$exe")" && while [ ! -f CMakeCache.txt ] && [ "$PWD" != / ]; do cd ..; done; pwd)}"
export WINEPREFIX="${WINEPREFIX:-$build_dir/wineprefix}"
export HOME="$build_dir/winehome"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}"
mkdir -p "$HOME"
# The marker, not system.reg, tells a booted prefix: Wine writes its
# registry files only some time after the boot.
. "$(dirname "$0")/wine-prefix.sh"
hw_ensure_prefix "$build_dir"
if [ -t 1 ]; then exec wine "$exe" "$@"; fi
# Not a terminal (ctest, a pipe): Wine's background processes (its desktop,
# consoles) inherit the program's output and can hold a pipe open long
# after the program ended, so the output goes through a file instead.
out="$(mktemp)"; err="$(mktemp)"
wine "$exe" "$@" >"$out" 2>"$err" </dev/null
rc=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $rc
