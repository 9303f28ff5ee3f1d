#!/usr/bin/env bash
# The 32-bit build's full deep scan (every category) against the 64-bit
# build's, both under Wine on the same 64-bit prefix (build/win64/wineprefix),
# so that they read the same registry and files; the 32-bit one through
# WOW64. After one warm-up scan each, the two take turns: scans in a series
# get faster under Wine, so all of one build and then all of the other
# would favour the second. Prints the median of
# RUNS scans of each (wall time of hwcli.exe, and the scan's own time and key
# count from its JSON) and the ratio 32-bit / 64-bit.
#   bench/win32/scan-ratio.sh [RUNS]     (needs both builds' hwcli.exe)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-5}"
export HW_WIN_BUILD="$root/build/win64"
export WINEPREFIX="$HW_WIN_BUILD/wineprefix" HW_BUILD_DIR="$HW_WIN_BUILD"
"$root/scripts/wine-session.sh" start
trap '"$root/scripts/wine-session.sh" stop' EXIT
scan() {   # one scan: prints build, wall time, scan time, keys, problems
  local cfg="$1" start end
  start=$(date +%s.%N)
  "$root/cmake/wine-run.sh" "$root/build/$cfg/hwcli.exe" scan --level deep --category $(seq 0 19) --json - \
    2>/dev/null >"$HW_WIN_BUILD/scan-ratio-$cfg.json"
  end=$(date +%s.%N)
  python3 - "$HW_WIN_BUILD/scan-ratio-$cfg.json" "$cfg" "$start" "$end" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
print(sys.argv[2], float(sys.argv[4]) - float(sys.argv[3]), r["seconds"], r["keysExamined"], len(r["results"]))
PY
}
for cfg in win64 win32; do
  [ -f "$root/build/$cfg/hwcli.exe" ] || { echo "missing build/$cfg/hwcli.exe" >&2; exit 1; }
  scan "$cfg" >/dev/null
done
for i in $(seq 1 "$runs"); do
  scan win64
  scan win32
done | python3 -c '
import statistics, sys
rows = {}
for line in sys.stdin:
    cfg, wall, scan, keys, problems = line.split()
    rows.setdefault(cfg, []).append((float(wall), float(scan), int(keys), int(problems)))
med = {}
for cfg, r in rows.items():
    wall = statistics.median(x[0] for x in r)
    scan = statistics.median(x[1] for x in r)
    med[cfg] = (wall, scan)
    print("%s: %d runs, median wall %.2f s, median scan %.2f s, %d keys examined, %d problems"
          % (cfg, len(r), wall, scan, r[0][2], r[0][3]))
print("ratio 32-bit / 64-bit: wall %.2f, scan %.2f" % (med["win32"][0] / med["win64"][0], med["win32"][1] / med["win64"][1]))
'
