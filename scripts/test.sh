#!/usr/bin/env bash
# Installs what is missing, builds the native (sanitized) and the Windows
# configurations, and runs every test: natively, then under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" native-asan
"$root/scripts/build.sh" win64

status=0
echo "== native tests (ASan/UBSan) =="
(cd "$root/build/native-asan" && ctest --output-on-failure -j2) || status=1

echo "== Windows tests under Wine =="
# One virtual display for the whole run: every Wine process, Wine's own
# desktop included, then has the same X server.
"$root/cmake/with-display.sh" bash "$root/scripts/wine-tests.sh" || status=1
exit $status
