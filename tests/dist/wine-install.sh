#!/usr/bin/env bash
# The installer and the portable archive under Wine: a silent install puts
# the programs of the machine's bitness and the language files into Program
# Files, writes the program's values and the uninstall entry where the
# program looks for them and the Start menu shortcut; the installed program
# reports its resource's version. A silent uninstall removes the program,
# its shortcut, its registry entries and the scheduled task and keeps the
# user's settings and backups; /REMOVEUSERDATA removes those too. The
# portable archive holds both bitnesses, each with an empty config.ini.
#   wine-install.sh BUILD_DIR [x64|x86]
# BUILD_DIR is the 64-bit build tree. x64 (default) runs in its prefix;
# x86 in a 32-bit Windows prefix of its own (wineprefix-x86). Exit 77: skipped.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bdir="$(cd "$1" && pwd)"
arch="${2:-x64}"
export HW_BUILD_DIR="$bdir"
view=/reg:64
if [ "$arch" = x86 ]; then
  export WINEPREFIX="$bdir/wineprefix-x86" WINEARCH=win32
  view=""
fi
run() { "$root/cmake/wine-run.sh" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$root/build/win32/hwcli.exe" ] && [ -f "$root/build/win32/hivewarden.exe" ] ||
  { echo "the 32-bit build is missing (scripts/build.sh win32): skipped"; exit 77; }

out="$bdir/dist-test-$arch"
bash "$root/scripts/package.sh" --no-build --out "$out"
version="$(cat "$bdir/version.txt")"
IFS=. read -r major minor build revision <<<"$version"
short="$major.$minor$build"        # what the uninstall entry shows
verstr="$short.$revision"          # what the program reports

c="${WINEPREFIX:-$bdir/wineprefix}/drive_c"
inst="$c/Program Files/Hivewarden"
winInst='C:\Program Files\Hivewarden'
uninstallKey='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Hivewarden_is1'
task="Hivewarden Schedule Task"
run cmd /c ver >/dev/null   # wine-run.sh makes a new prefix on first use
appdata="$(ls -d "$c"/users/*/AppData/Roaming | grep -v /Public/ | head -1)"
regq() { run reg query "$@" $view 2>/dev/null | tr -d '\r'; }
haskey() { run reg query "$1" $view >/dev/null 2>&1; }
uninstall() {   # the uninstaller runs on from a temporary copy (~nsuN.tmp\Un.exe): wait for it
  run "$inst/uninstall.exe" /S "$@"
  for _ in $(seq 1 360); do
    pgrep -f '~nsu[0-9A-Za-z]*\.tmp\\(Un|Au_)\.exe' >/dev/null || break
    sleep 0.5
  done
}
cleanup() {
  if [ -e "$inst/uninstall.exe" ]; then uninstall /REMOVEUSERDATA || true; fi
  rm -f "$c/windows/Tasks/$task.job"
  rm -rf "$appdata/Hivewarden"
}
trap 'cleanup; [ "$arch" = x64 ] || wineserver -k 2>/dev/null || true' EXIT
cleanup

install_silently() {
  run "$out/HivewardenSetup.exe" /S
  for f in hivewarden.exe hwcli.exe uninstall.exe Languages/English.ini 1c.ico; do
    [ -f "$inst/$f" ] || fail "not installed: $f"
  done
}

echo "== silent install"
install_silently
for exe in hivewarden.exe hwcli.exe; do
  read -r machine fileVersion < <(python3 "$root/tests/dist/pe-info.py" "$inst/$exe")
  [ "$machine" = "$arch" ] || fail "$exe is $machine, not $arch"
  [ "$fileVersion" = "$version" ] || fail "$exe carries $fileVersion, not $version"
done
read -r _ setupVersion < <(python3 "$root/tests/dist/pe-info.py" "$out/HivewardenSetup.exe")
[ "$setupVersion" = "$version" ] || fail "the installer carries $setupVersion, not $version"
[ -z "$(ls "$inst/Languages" | grep -i source)" ] || fail "a language source file was installed"

entry="$(regq "$uninstallKey")"
for expected in "DisplayName    REG_SZ    Hivewarden $short" "DisplayVersion    REG_SZ    $short" \
                "Publisher    REG_SZ    Brennic Ltd." "UninstallString    REG_SZ    \"$winInst\\uninstall.exe\"" \
                "DisplayIcon    REG_SZ    $winInst\\hivewarden.exe"; do
  grep -qF "$expected" <<<"$entry" || fail "uninstall entry lacks: $expected"$'\n'"$entry"
done
grep -q "IsJP    REG_DWORD    0x0" <<<"$(regq 'HKLM\SOFTWARE\Orvane\HWD')" || fail "no IsJP under SOFTWARE\\Orvane\\HWD"
[ -f "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Hivewarden/Hivewarden.lnk" ] || fail "no Start menu shortcut"

# The installed program, started from its folder: the version of its own
# resource, and the uninstall entry it would refresh is the installer's.
report="$(run "$winInst\\hwcli.exe" version | tr -d '\r')"
echo "$report"
grep -qx "Hivewarden $verstr" <<<"$report" || fail "the program reports another version"
grep -qx "uninstall entry HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Hivewarden_is1: Hivewarden $short ($short)" <<<"$report" ||
  fail "the program does not find the installer's uninstall entry"

echo "== silent uninstall keeps the user's settings and backups"
mkdir -p "$appdata/Hivewarden/Backup"
echo "[General]" > "$appdata/Hivewarden/Config.ini"
echo "backup" > "$appdata/Hivewarden/Backup/Hivewarden-1.reg"
# The scheduled cleaning as Task Scheduler 1.0 keeps it (a work item file);
# Wine's Task Scheduler service does not start in a test prefix, so the
# 2.0 task that schtasks deletes cannot be planted here.
mkdir -p "$c/windows/Tasks"
echo "work item" > "$c/windows/Tasks/$task.job"
uninstall
[ ! -e "$inst" ] || fail "program files left: $(ls -R "$inst")"
! haskey "$uninstallKey" || fail "the uninstall entry is left"
! haskey 'HKLM\SOFTWARE\Orvane\HWD' || fail "SOFTWARE\\Orvane\\HWD is left"
[ ! -e "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Hivewarden" ] || fail "the Start menu folder is left"
[ ! -e "$c/windows/Tasks/$task.job" ] || fail "the scheduled task's work item is left"
[ -f "$appdata/Hivewarden/Config.ini" ] && [ -f "$appdata/Hivewarden/Backup/Hivewarden-1.reg" ] ||
  fail "the user's settings or backups were removed"

echo "== /REMOVEUSERDATA removes them too"
install_silently
uninstall /REMOVEUSERDATA
[ ! -e "$inst" ] || fail "program files left"
[ ! -e "$appdata/Hivewarden" ] || fail "the user's folder is left"

echo "== portable archive"
python3 - "$out/Hivewarden-$version-portable.zip" <<'PY'
import sys, zipfile
names = set(zipfile.ZipFile(sys.argv[1]).namelist())
z = zipfile.ZipFile(sys.argv[1])
for top in ("Hivewarden-64bit", "Hivewarden-32bit"):
    for f in ("hivewarden.exe", "hwcli.exe", "Languages/English.ini", "config.ini", "1c.ico"):
        assert top + "/" + f in names, (top, f, sorted(names))
    assert z.getinfo(top + "/config.ini").file_size == 0
    assert not [n for n in names if n.endswith(".source.ini")]
print("portable archive: %d entries" % len(names))
PY
(cd "$out" && sha256sum -c --quiet SHA256SUMS) || fail "checksums do not match"
ls -l "$out"
echo "installer test passed"
