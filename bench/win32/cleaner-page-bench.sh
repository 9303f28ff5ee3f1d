#!/usr/bin/env bash
# The cleaner page's scan against the console's, under Wine on a virtual
# display, in the benchmark prefix of bench/wine-scan-bench.sh (its
# generated classes give tens of thousands of problems).
#   bench/win32/cleaner-page-bench.sh [RUNS] [KEYS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-3}"
keys="${2:-100000}"
bdir="$root/build/win64"
HW_BENCH_PREPARE_ONLY=1 bash "$root/bench/wine-scan-bench.sh" 1 "$keys"
bash "$root/scripts/build.sh" win64 bench_cleaner_page
export WINEPREFIX="$bdir/bench-prefix" HW_BUILD_DIR="$bdir"
"$root/cmake/with-display.sh" "$root/cmake/wine-run.sh" "$bdir/bench_cleaner_page.exe" "$runs"
