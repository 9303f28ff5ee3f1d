#!/usr/bin/env bash
# hwcli.exe under Wine on the prefix's own registry: a whole scan finishes
# with a readable JSON report, and a planted entry naming a missing file is
# reported with its reason.
set -euo pipefail
exe="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
export HW_BUILD_DIR="$(cd "$(dirname "$exe")" && pwd)"
run() { "$root/cmake/wine-run.sh" "$@"; }
key='HKCU\Software\HwcliProbe\Tool'
trap 'run reg delete "HKCU\\Software\\HwcliProbe" /f >/dev/null 2>&1 || true' EXIT

# The whole scan runs with Wine's heap checks: a block freed twice or
# written past its end (thread storage ending with the worker, say) shows
# as a heap warning long before it crashes a user's scan.
WINEDEBUG=warn+heap run "$exe" scan --level deep --json - 2>"$HW_BUILD_DIR/hwcli-full.err" >"$HW_BUILD_DIR/hwcli-full.json"
if grep ":heap:" "$HW_BUILD_DIR/hwcli-full.err"; then echo "FAILED: the heap was damaged during the scan" >&2; exit 1; fi
python3 - "$HW_BUILD_DIR/hwcli-full.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
assert r["status"] == "finished", r["status"]
assert r["level"] == "deep"
assert len(r["categories"]) > 0 and r["keysExamined"] > 0
print("full scan: %d problems, %d keys" % (len(r["results"]), r["keysExamined"]))
PY

run reg add "$key" /v Exe /t REG_SZ /d '"C:\HwcliProbe\missing.exe" /quiet' /f >/dev/null
run "$exe" scan --category SoftwareSection --json - 2>/dev/null >"$HW_BUILD_DIR/hwcli-planted.json"
python3 - "$HW_BUILD_DIR/hwcli-planted.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
hits = [x for x in r["results"] if x["key"] == "Software\\HwcliProbe\\Tool" and x["value"] == "Exe"]
assert len(hits) == 1, r["results"]
h = hits[0]
assert h["root"] == "HKEY_CURRENT_USER" and h["reason"] == "FileNotExist", h
assert h["params"] == "C:\\HwcliProbe\\missing.exe" and h["safe"] and h["removal"] == "value", h
print("planted entry reported:", h["message"])
PY

# A digit of another script is a usage error, not a crash; the progress line
# goes only to a console, never into a log file.
rc=0
run "$exe" scan --category "$(printf '\xc2\xb2')" >"$HW_BUILD_DIR/hwcli-digit.out" 2>"$HW_BUILD_DIR/hwcli-digit.err" || rc=$?
[ "$rc" -eq 2 ] || { echo "FAILED: exit code $rc for a superscript digit" >&2; cat "$HW_BUILD_DIR/hwcli-digit.err" >&2; exit 1; }
grep -q "unknown category" "$HW_BUILD_DIR/hwcli-digit.err" || { echo "FAILED: no message" >&2; exit 1; }
run "$exe" scan --category SoftwareSection >/dev/null 2>"$HW_BUILD_DIR/hwcli-progress.err"
if grep -q " keys, " "$HW_BUILD_DIR/hwcli-progress.err"; then echo "FAILED: progress written to a file" >&2; exit 1; fi
echo "superscript digit: exit 2 with a message; no progress in a log file"
