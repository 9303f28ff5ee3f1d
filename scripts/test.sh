#!/usr/bin/env bash
# Installs what is missing, builds the native (sanitized) and both Windows
# configurations, and runs every test: natively, then each Windows build
# under Wine (the 32-bit one in the same kind of WoW64 prefix as 64-bit
# Windows gives it). Prints how long each step took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
step() { echo "-- $1: $(( SECONDS - started )) s"; started=$SECONDS; }
started=$SECONDS
"$root/scripts/build.sh" native-asan
step "native build"
"$root/scripts/build.sh" win64
step "64-bit Windows build"
"$root/scripts/build.sh" win32
step "32-bit Windows build"

status=0
echo "== native tests (ASan/UBSan) =="
(cd "$root/build/native-asan" && ctest --output-on-failure -j2) || status=1
step "native tests"

# One virtual display for each run: every Wine process, Wine's own
# desktop included, then has the same X server.
echo "== 64-bit Windows tests under Wine =="
"$root/cmake/with-display.sh" bash "$root/scripts/wine-tests.sh" win64 || status=1
step "64-bit Windows tests"
echo "== 32-bit Windows tests under Wine (WoW64) =="
"$root/cmake/with-display.sh" bash "$root/scripts/wine-tests.sh" win32 || status=1
step "32-bit Windows tests"
echo "-- total: $SECONDS s"
exit $status
