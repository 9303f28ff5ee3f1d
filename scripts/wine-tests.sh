#!/usr/bin/env bash
# Runs one Windows build's tests under Wine with one persistent wineserver:
#   wine-tests.sh [win64|win32]   (default win64)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cfg="${1:-win64}"
export HW_WIN_BUILD="$root/build/$cfg"
"$root/scripts/wine-session.sh" start
# One at a time: the suites share one prefix (registry, windows, mutexes),
# and the whole run takes seconds.
(cd "$HW_WIN_BUILD" && ctest --output-on-failure)
status=$?
"$root/scripts/wine-session.sh" stop
exit $status
