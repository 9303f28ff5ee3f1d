#!/usr/bin/env bash
# hwcli.exe clean and restore under Wine on the prefix's own registry: a
# backup folder that cannot be made stops the clean before anything goes;
# a clean removes a planted entry after writing its backup, and restore
# puts everything back through the registry editor.
set -euo pipefail
source "$(dirname "$0")/wine-common.sh"
key='HKCU\Software\HwcliCleanProbe\Tool'
data='"C:\HwcliCleanProbe\missing.exe" /quiet'
cleanup() { run reg delete 'HKCU\Software\HwcliCleanProbe' /f >/dev/null 2>&1 || true; cleanup_host; }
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
