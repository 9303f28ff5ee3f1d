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
"$root/scripts/wine-session.sh" start
(cd "$root/build/win64" && ctest --output-on-failure -j2) || status=1
"$root/scripts/wine-session.sh" stop
exit $status
