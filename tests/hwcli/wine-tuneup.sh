#!/usr/bin/env bash
# hwcli.exe tuneup under Wine on the prefix's own registry: the list for
# this Windows version as JSON; applying registry items and reverting them
# brings back the user's values byte for byte (checked on the registry
# editor's exports); an item that needs a tool Wine lacks reports failure.
set -euo pipefail
source "$(dirname "$0")/wine-common.sh"
desktop='HKEY_CURRENT_USER\Control Panel\Desktop'
explorer='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer'
tcpip='HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\services\Tcpip\Parameters'
saved_delay=""
cleanup() {
  run reg delete "$explorer" /v link /f >/dev/null 2>&1 || true
  if [ -n "$saved_delay" ]; then run reg add "$desktop" /v MenuShowDelay /t REG_SZ /d "$saved_delay" /f >/dev/null 2>&1 || true; fi
  cleanup_host
}
trap cleanup EXIT
export_all() {
  run regedit /e "$win\\$1-desktop.reg" "$desktop"
  run regedit /e "$win\\$1-explorer.reg" "$explorer"
  run regedit /e "$win\\$1-tcpip.reg" "$tcpip"
}

# The catalogue travels in the program as a resource.
x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.rsrc' || fail "hwcli.exe carries no resources"

run "$exe" tuneup --json >"$host/out-list.json" 2>"$host/err-list" || fail "tuneup --json exit code $?"
python3 - "$host/out-list.json" <<'PY' || fail "unexpected item list"
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
items = {i["id"]: i for i in doc["items"]}
assert doc["version"].startswith("6.1."), doc["version"]
for name in ("PrefetchParameters", "ShowSpeed", "RemoveShotcut", "OptTTL", "StickyKeys"):
    assert name in items, name
# Windows 7 is offered neither the XP-only nor the Windows 10 items.
for name in ("BootDelay", "OptIEConnection", "DataCollection", "DownloadMode", "DisableInsiderBuilds"):
    assert name not in items, name
for i in doc["items"]:
    assert i["state"] in ("optimized", "unoptimized") and isinstance(i["recommended"], bool), i
    assert i["category"] in ("BootSpeedup", "SystemStable", "SystemSpeedup", "NetworkSpeedup", "SSDSpeedup", "Systemsecurity"), i
assert items["ShowSpeed"]["category"] == "SystemSpeedup" and items["ShowSpeed"]["recommended"]
print(len(items), "items for", doc["version"])
PY

# The user's own values, none of them the Windows defaults.
saved_delay="$(run reg query "$desktop" /v MenuShowDelay 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')"
run reg add "$desktop" /v MenuShowDelay /t REG_SZ /d 250 /f >/dev/null
run reg add "$explorer" /v link /t REG_BINARY /d 0a0b0c /f >/dev/null
run reg delete "$tcpip" /v DefaultTTL /f >/dev/null 2>&1 || true
export_all before

run "$exe" tuneup apply ShowSpeed RemoveShotcut OptTTL --data-dir "$win" >"$host/out-apply" 2>&1 || fail "apply exit code $?"
grep -q "^ShowSpeed is now optimized" "$host/out-apply" || fail "ShowSpeed not applied"
grep -q "^OptTTL is now optimized" "$host/out-apply" || fail "OptTTL not applied"
run reg query "$desktop" /v MenuShowDelay | tr -d '\r' | grep -q 'REG_SZ *0$' || fail "MenuShowDelay not written"
run reg query "$tcpip" /v DefaultTTL | tr -d '\r' | grep -q '0x40' || fail "DefaultTTL not written"
[ -f "$host/TuneupJournal.ini" ] || fail "no undo journal written"

run "$exe" tuneup revert ShowSpeed RemoveShotcut OptTTL --data-dir "$win" >"$host/out-revert" 2>&1 || fail "revert exit code $?"
export_all after
for part in desktop explorer tcpip; do
  cmp -s "$host/before-$part.reg" "$host/after-$part.reg" || {
    diff <(iconv -f UTF-16LE -t UTF-8 "$host/before-$part.reg") <(iconv -f UTF-16LE -t UTF-8 "$host/after-$part.reg") >&2 || true
    fail "$part differs after the revert"
  }
done

# The power plan needs the power management API and powercfg.exe, which Wine does not provide.
rc=0
run "$exe" tuneup apply powercfg --data-dir "$win" >"$host/out-power" 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "power plan apply exit code $rc"
grep -q "apply failed" "$host/out-power" || fail "power plan failure not reported"

rc=0
run "$exe" tuneup apply NoSuchItem --data-dir "$win" >"$host/out-unknown" 2>&1 || rc=$?
[ "$rc" -eq 2 ] || fail "unknown item exit code $rc"
echo "tuneup: apply and revert byte-exact; $(tr -d '\r' <"$host/out-power" | head -1)"
