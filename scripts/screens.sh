#!/usr/bin/env bash
# Builds the program and writes a PNG of every window (light and dark, 96
# and 144 DPI) to build/screens/, drawn inside Wine's virtual desktop on a
# virtual X display so that frames and caption buttons show. For a person
# to look at; not part of the test run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" win64 hwscreens >/dev/null
bdir="$root/build/win64"
out="$root/build/screens"
rm -rf "$out"
mkdir -p "$out"
export WINEPREFIX="$bdir/screens-prefix" HOME="$bdir/winehome" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
mkdir -p "$HOME" "$WINEPREFIX"
. "$root/cmake/wine-prefix.sh"
hw_ensure_prefix "$bdir"   # the same boot rule as the test prefixes
# The helper in a folder of its own with the language files beside it, as
# an installation has them.
bin="$root/build/screens-bin"
mkdir -p "$bin/Languages"
cp "$bdir/hwscreens.exe" "$bin/"
cp "$root/resources/Languages/English.ini" "$bin/Languages/"
winout="$(winepath -w "$out")"
for dpi in 96 144; do
  timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || true
  wineserver -k 2>/dev/null || true
  for theme in light dark; do
    timeout 180 xvfb-run -a -s "-screen 0 1600x1100x24" \
      wine explorer /desktop=hwscreens,1500x1000 "$bin/hwscreens.exe" "$winout" "$theme" >/dev/null 2>&1 || true
    wineserver -k 2>/dev/null || true   # the virtual desktop stays up otherwise
    for f in "$out"/*-"$theme".bmp; do
      [ -f "$f" ] || continue
      convert "$f" "${f%.bmp}-${dpi}dpi.png"
      rm -f "$f"
    done
  done
done
wineserver -k 2>/dev/null || true
ls "$out"
