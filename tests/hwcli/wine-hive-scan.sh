#!/usr/bin/env bash
# hwcli.exe scanning hive files offline against the same data live in a Wine
# prefix of its own: the corpus user hive (NTUSER) and user classes (UsrClass)
# are imported into that prefix's HKEY_CURRENT_USER, the prefix's SOFTWARE and
# SYSTEM are written as hive files, and the problems found under the user's
# keys must be the same both ways. Wine does not merge the user's classes into
# HKEY_CLASSES_ROOT and adds its own default user keys, so the comparison
# takes the problems whose key is one of the corpus hive's keys, outside
# Software\Classes, on both sides alike.
# usage: wine-hive-scan.sh hwcli.exe test_offline.exe
set -euo pipefail
exe="$1"; dumper="$2"
root="$(cd "$(dirname "$0")/../.." && pwd)"
bdir="$(cd "$(dirname "$exe")" && pwd)"
corpus="${HW_SHARED_DIR:-$root/../shared}/corpora/hives/regipy"
if ! command -v hivexregedit >/dev/null || [ ! -f "$corpus/NTUSER.DAT.xz" ]; then
  echo "skipped: hivexregedit or the corpus is missing"; exit 0
fi
work="$bdir/hivescan"
rm -rf "$work"; mkdir -p "$work"
xz -dc "$corpus/NTUSER.DAT.xz" >"$work/NTUSER.DAT"
xz -dc "$corpus/UsrClass.dat.xz" >"$work/UsrClass.dat"
win() { printf 'Z:%s' "${1//\//\\}"; }
export WINEPREFIX="$bdir/hiveprefix" HW_BUILD_DIR="$bdir"
run() { "$root/cmake/wine-run.sh" "$@"; }
trap 'wineserver -k 2>/dev/null || true' EXIT

# The same user data as registration files (the oracle's export, as UTF-16 for regedit).
hivexregedit --export --prefix 'HKEY_CURRENT_USER' "$work/NTUSER.DAT" '\' >"$work/ntuser.txt"
hivexregedit --export --prefix 'HKEY_CURRENT_USER\Software\Classes' "$work/UsrClass.dat" '\' >"$work/usrclass.txt"
python3 - "$work" <<'PY'
import sys, os
work = sys.argv[1]
for name in ("ntuser", "usrclass"):
    raw = open(os.path.join(work, name + ".txt"), "rb").read().split(b"\n")
    out = []
    for line in raw:
        try:
            text = line.decode("utf-8")
        except UnicodeDecodeError:
            text = line.decode("latin-1")
        if text.startswith("[") and text.endswith("\\]"):
            text = text[:-2] + "]"
        out.append(text)
    open(os.path.join(work, name + ".reg"), "wb").write(("\r\n".join(out)).encode("utf-16"))
PY
run "$dumper" --gtest_filter='LiveHiveDump*' >/dev/null 2>&1 || true   # boots the prefix
run regedit /s "$(win "$work/ntuser.reg")"
run regedit /s "$(win "$work/usrclass.reg")"
HW_DUMP_HIVES="$(win "$work")" run "$dumper" --gtest_filter='LiveHiveDump*' --gtest_brief=1 >/dev/null

t0=$(date +%s.%N)
run "$exe" scan --level deep --json "$(win "$work/live.json")" >/dev/null 2>&1
t1=$(date +%s.%N)
run "$exe" scan --level deep --hive "SOFTWARE=$(win "$work/SOFTWARE.hwdump")" --hive "SYSTEM=$(win "$work/SYSTEM.hwdump")" \
  --hive "NTUSER=$(win "$work/NTUSER.DAT")" --hive "USRCLASS=$(win "$work/UsrClass.dat")" \
  --json "$(win "$work/offline.json")" >/dev/null 2>&1
t2=$(date +%s.%N)

python3 - "$work" "$t0" "$t1" "$t2" <<'PY'
import json, sys, os
work, t0, t1, t2 = sys.argv[1], *map(float, sys.argv[2:])
keys = set()
for line in open(os.path.join(work, "ntuser.txt"), "rb"):
    line = line.rstrip(b"\n")
    if line.startswith(b"[HKEY_CURRENT_USER\\") and line.endswith(b"]"):
        try: k = line[19:-1].decode("utf-8")
        except UnicodeDecodeError: k = line[19:-1].decode("latin-1")
        keys.add(k.lower())
def pick(name):
    r = json.load(open(os.path.join(work, name)))
    assert r["status"] == "finished", r["status"]
    out = sorted((x["reason"], x["key"], x["value"], x["params"]) for x in r["results"]
                 if x["root"] == "HKEY_CURRENT_USER" and x["key"].lower() in keys
                 and not x["key"].lower().startswith("software\\classes"))
    return r, out
live, a = pick("live.json")
off, b = pick("offline.json")
print("live scan: %d problems (%d in the corpus user keys), %.1f s" % (len(live["results"]), len(a), t1 - t0))
print("offline scan: %d problems (%d in the corpus user keys), %.1f s" % (len(off["results"]), len(b), t2 - t1))
only_live = [x for x in a if x not in b]
only_off = [x for x in b if x not in a]
for x in only_live[:10]: print("  only live:", x)
for x in only_off[:10]: print("  only offline:", x)
assert a == b, "%d only live, %d only offline" % (len(only_live), len(only_off))
assert len(a) > 0
print("same problems in the user's keys:", len(a))
PY
