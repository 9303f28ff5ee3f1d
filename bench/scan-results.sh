#!/usr/bin/env bash
# Writes the results of a full deep scan (every category) in the form
# that two builds can be compared by: OUT/bench.json from the benchmark
# registry (native bench_scan_results) and OUT/wine.json from hwcli.exe on
# the live benchmark prefix (bench/wine-scan-bench.sh makes it), without
# the time taken. Compare two builds with: diff -r OUT1 OUT2
#   bench/scan-results.sh OUT [HWCLI.EXE]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: scan-results.sh OUT [HWCLI.EXE]}"
mkdir -p "$out"
exe="${2:-$root/build/win64/hwcli.exe}"
if [ -x "$root/build/native-release/bench/bench_scan_results" ]; then
  "$root/build/native-release/bench/bench_scan_results" >"$out/bench.json"
fi
export HW_BUILD_DIR="$root/build/win64"
export WINEPREFIX="$HW_BUILD_DIR/bench-prefix"
[ -f "$WINEPREFIX/.hw-classes-100000" ] || HW_BENCH_PREPARE_ONLY=1 bash "$root/bench/wine-scan-bench.sh"
"$root/cmake/wine-run.sh" "$exe" scan --level deep --category $(seq 0 19) --json - 2>/dev/null |
  sed -E 's/"seconds": ?[0-9.e+-]+/"seconds": 0/' >"$out/wine.json"
