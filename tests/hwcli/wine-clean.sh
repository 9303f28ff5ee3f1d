#!/usr/bin/env bash
# hwcli.exe clean and restore under Wine on the prefix's own registry: a
# backup folder that cannot be made stops the clean before anything goes;
# a clean removes a planted entry after writing its backup, and restore
# puts everything back through the registry editor. On the user's settings
# a clean leaves what the exclusion file names and records the clean.
set -euo pipefail
source "$(dirname "$0")/wine-common.sh"
key='HKCU\Software\HwcliCleanProbe\Tool'
data='"C:\HwcliCleanProbe\missing.exe" /quiet'
# The user's data folder in the prefix, as the program finds it.
appdata="$(run reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v AppData |
  tr -d '\r' | sed -n 's/.*REG_SZ *//p')"
prefix="${WINEPREFIX:-$HW_BUILD_DIR/wineprefix}"
datadir="$prefix/drive_c/$(printf '%s' "${appdata#?:\\}" | tr '\\' /)/Hivewarden"
cleanup() {
  run reg delete 'HKCU\Software\HwcliCleanProbe' /f >/dev/null 2>&1 || true
  rm -f "$datadir/Exclusion.dat"
  cleanup_host
}
trap cleanup EXIT
present() { run reg query "$key" /v Exe >/dev/null 2>&1; }

run reg add "$key" /v Exe /t REG_SZ /d "$data" /f >/dev/null

touch "$host/file"
rc=0
run "$exe" clean --category SoftwareSection --backup-dir "$win\\file\\Backup" --data-dir "$win" \
  >"$host/out-nobackup" 2>/dev/null || rc=$?
[ "$rc" -eq 3 ] || fail "exit code $rc without a backup folder"
grep -q "Nothing was removed: The backup folder cannot be created" "$host/out-nobackup" || fail "no reason given"
present || fail "the entry went without a backup"

rc=0
run "$exe" clean --category SoftwareSection --backup-dir "$win\\Backup" --data-dir "$win" >"$host/out-clean" 2>/dev/null || rc=$?
[ "$rc" -le 1 ] || fail "clean exit code $rc"
backup="$(sed -n 's/^Backup: //p' "$host/out-clean" | tr -d '\r')"
[ -n "$backup" ] || fail "no backup file printed"
grep -q "^Entries handled: " "$host/out-clean" || fail "no counters"
present && fail "the planted entry is still there"

run "$exe" restore "$backup" >"$host/out-restore" 2>/dev/null || fail "restore exit code $?"
present || fail "restore did not bring the entry back"
run reg query "$key" /v Exe | tr -d '\r' | grep -qF 'C:\HwcliCleanProbe\missing.exe' || fail "restored data differs"
echo "clean and restore: $(grep -c . "$host/out-clean") lines of output, backup $backup"

# On the user's settings: the exclusion file keeps one entry, the clean
# writes its backup to the configured folder and records it.
other='HKCU\Software\HwcliCleanProbe\Other'
run reg add "$other" /v Exe /t REG_SZ /d 'C:\HwcliCleanProbe\gone.exe' /f >/dev/null
mkdir -p "$datadir"
printf '[Exclusion]\r\nHKEY_CURRENT_USER\\Software\\HwcliCleanProbe\\Tool=\r\n' >"$datadir/Exclusion.dat"
rc=0
run "$exe" clean --category SoftwareSection >"$host/out-settings" 2>/dev/null || rc=$?
[ "$rc" -le 1 ] || fail "clean on the settings: exit code $rc"
present || fail "the excluded entry was removed"
run reg query "$other" /v Exe >/dev/null 2>&1 && fail "the other planted entry is still there"
backup="$(sed -n 's/^Backup: //p' "$host/out-settings" | tr -d '\r')"
name="$(basename "${backup//\\//}" .reg)"
[ -n "$name" ] || fail "no backup file printed"
python3 - "$datadir/Config.ini" "$name" <<'PY' || fail "no RestoreData record"
import sys
raw = open(sys.argv[1], "rb").read()
text = raw.decode("utf-16") if raw[:2] == b"\xff\xfe" else raw.decode("latin-1")
lines = [l.strip() for l in text.splitlines()]
section = lines.index("[RestoreData]")
rest = lines[section + 1:]
rest = rest[:next((i for i, l in enumerate(rest) if l.startswith("[")), len(rest))]
assert any(l.split("=")[0].lower() == sys.argv[2].lower() and int(l.split("=")[1]) >= 1 for l in rest), rest
assert any(l.lower().startswith("lastcheck=") for l in lines), "no LastCheck"
PY
echo "settings: excluded entry kept, clean recorded as $name"
