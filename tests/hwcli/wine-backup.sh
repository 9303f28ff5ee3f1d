#!/usr/bin/env bash
# hwcli.exe backup, backups and restore of a full backup under Wine on the
# prefix's own registry: a changed and a deleted value come back, an added
# value stays, and a damaged archive is refused with nothing imported.
set -euo pipefail
exe="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
export HW_BUILD_DIR="$(cd "$(dirname "$exe")" && pwd)"
run() { "$root/cmake/wine-run.sh" "$@"; }
host="$(mktemp -d)"
win="Z:${host//\//\\}"
key='HKCU\Software\HwcliBackupProbe'
cleanup() {
  run reg delete "$key" /f >/dev/null 2>&1 || true
  run reg delete 'HKCU\Software\HwcliBackupPlanted' /f >/dev/null 2>&1 || true
  rm -rf "$host"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; cat "$host"/out* >&2 2>/dev/null || true; exit 1; }
value() { run reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }

run reg add "$key" /v Changed /t REG_SZ /d before /f >/dev/null
run reg add "$key" /v Deleted /t REG_DWORD /d 7 /f >/dev/null

run "$exe" backup "$win\\full.rbk" >"$host/out-backup" 2>/dev/null || fail "backup exit code $?"
[ -f "$host/full.rbk" ] || fail "no archive written"
[ ! -e "$host/full.rbk.part" ] || fail "temporary archive left behind"
python3 - "$host/full.rbk" <<'PY' || fail "the archive does not read back with zipfile"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.namelist() == ["FullReg.rbk"], z.namelist()
assert z.testzip() is None
data = z.read("FullReg.rbk")
assert data.startswith(b"\xff\xfeW\x00i\x00n\x00"), data[:16]
PY
unzip -tq "$host/full.rbk" >/dev/null || fail "unzip -t rejects the archive"

run "$exe" backups --json --backup-dir "$win" >"$host/out-list.json" 2>/dev/null || fail "backups exit code $?"
python3 - "$host/out-list.json" <<'PY' || fail "backups does not list the archive"
import json, sys
rows = json.load(open(sys.argv[1]))["backups"]
assert any(r["kind"] == "full" and r["file"].endswith("full.rbk") for r in rows), rows
PY

run reg add "$key" /v Changed /t REG_SZ /d after /f >/dev/null
run reg delete "$key" /v Deleted /f >/dev/null
run reg add "$key" /v Added /t REG_SZ /d new /f >/dev/null

run "$exe" restore "$win\\full.rbk" >"$host/out-restore" 2>/dev/null || fail "restore exit code $?"
[ "$(value Changed)" = before ] || fail "changed value not restored: $(value Changed)"
[ "$(value Deleted)" = 0x7 ] || fail "deleted value not restored: $(value Deleted)"
[ "$(value Added)" = new ] || fail "the added value should stay"

# A second entry that would plant a key: refused before any import.
python3 - "$host/two.rbk" <<'PY'
import sys, zipfile
text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\HwcliBackupPlanted]\r\n"
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("FullReg.rbk", text.encode("utf-16"))
    z.writestr("second.reg", text.encode("utf-16"))
PY
rc=0
run "$exe" restore "$win\\two.rbk" >"$host/out-refused" 2>/dev/null || rc=$?
[ "$rc" -eq 1 ] || fail "damaged archive exit code $rc"
grep -q "exactly one entry" "$host/out-refused" || fail "no reason given for the refusal"
run reg query 'HKCU\Software\HwcliBackupPlanted' >/dev/null 2>&1 && fail "a refused archive was imported"
echo "full backup $(stat -c %s "$host/full.rbk") bytes; restore and refusal checked"
