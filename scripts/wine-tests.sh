#!/usr/bin/env bash
# Runs the Windows build's tests under Wine with one persistent wineserver.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/wine-session.sh" start
(cd "$root/build/win64" && ctest --output-on-failure -j2)
status=$?
"$root/scripts/wine-session.sh" stop
exit $status
