#!/usr/bin/env bash
# Installs what is missing, builds the Windows programs and runs
# "hwcli.exe scan" under Wine on the build tree's prefix, printing the
# result. Extra arguments go to the scan, e.g. --level deep or --json -.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" win64 hwcli
exec "$root/cmake/wine-run.sh" "$root/build/win64/hwcli.exe" scan "$@"
