#!/usr/bin/env bash
# The live scan benchmark under Wine. A prefix of its own
# (build/win64/bench-prefix, never the test prefix) gets the generated
# classes (bench/make-class-registry.py) imported with the registry editor
# once; then scan_bench_win32.exe compares a bare walk with a full deep
# scan RUNS times.
#   bench/wine-scan-bench.sh [RUNS] [KEYS]      (defaults: 5 runs, 100000 class keys)
# With HW_BENCH_PREPARE_ONLY=1 it stops after the import.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
keys="${2:-100000}"
bdir="$root/build/win64"
export HW_BUILD_DIR="$bdir"
export WINEPREFIX="$bdir/bench-prefix"
run() { "$root/cmake/wine-run.sh" "$@"; }

if [ ! -f "$WINEPREFIX/.hw-classes-$keys" ]; then
  [ -d "$bdir" ] || bash "$root/scripts/build.sh" win64 hwcli
  python3 "$root/bench/make-class-registry.py" "$bdir/bench-classes.reg" "$keys"
  run regedit /s "Z:$(echo "$bdir/bench-classes.reg" | tr / '\\')"
  # The registry editor exits 0 whatever happened: look for the last class.
  last="$(python3 - "$bdir/bench-classes.reg" <<'PY'
import sys
keys = [l for l in open(sys.argv[1], encoding="utf-16") if l.startswith("[")]
print(keys[-1].strip()[1:-1].replace("HKEY_CLASSES_ROOT", "HKCR"))
PY
)"
  run reg query "$last" >/dev/null || { echo "import failed: $last missing" >&2; exit 1; }
  WINEPREFIX="$WINEPREFIX" wineserver -w
  touch "$WINEPREFIX/.hw-classes-$keys"
fi
[ "${HW_BENCH_PREPARE_ONLY:-0}" = 1 ] && exit 0
bash "$root/scripts/build.sh" win64 scan_bench_win32
run "$bdir/scan_bench_win32.exe" "$runs"
