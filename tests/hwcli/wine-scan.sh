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

run "$exe" scan --level deep --json - 2>/dev/null >"$HW_BUILD_DIR/hwcli-full.json"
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
