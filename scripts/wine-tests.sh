#!/usr/bin/env bash
# Runs the Windows build's tests under Wine with one persistent wineserver.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/wine-session.sh" start
# One at a time: the suites share one prefix (registry, windows, mutexes),
# and the whole run takes seconds.
(cd "$root/build/win64" && ctest --output-on-failure)
status=$?
"$root/scripts/wine-session.sh" stop
exit $status
