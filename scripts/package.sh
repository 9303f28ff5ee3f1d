#!/usr/bin/env bash
# Builds what Windows users download, into dist/ (or --out DIR):
#   HivewardenSetup.exe              one installer for 32-bit and 64-bit Windows
#   Hivewarden-<version>-portable.zip both programs of each bitness, the
#                                    language files, the one-click shortcut's
#                                    icon and an empty config.ini
#                                    (which keeps settings beside the program)
#   SHA256SUMS
# --no-build packages the programs already built in build/win64 and build/win32.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/dist"
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="${2:?--out needs a folder}"; shift 2 ;;
    --no-build) build=0; shift ;;
    *) echo "usage: package.sh [--out DIR] [--no-build]" >&2; exit 2 ;;
  esac
done
if [ $build = 1 ]; then
  "$root/scripts/install-deps.sh"
  "$root/scripts/build.sh" win64 hivewarden hwcli
  "$root/scripts/build.sh" win32 hivewarden hwcli
fi
for cfg in win64 win32; do
  for exe in hivewarden.exe hwcli.exe; do
    [ -f "$root/build/$cfg/$exe" ] || { echo "missing build/$cfg/$exe" >&2; exit 1; }
  done
done
version="$(cat "$root/build/win64/version.txt")"
if [ "$version" != "$(cat "$root/build/win32/version.txt")" ]; then
  echo "the two builds carry different versions: rebuild both" >&2; exit 1
fi

# Stage stripped copies (the version resource stays) beside the language
# files; the source form of a language file is not shipped.
stage="$root/build/dist-stage"
rm -rf "$stage"
mkdir -p "$stage/x64" "$stage/x86" "$stage/Languages"
for exe in hivewarden.exe hwcli.exe; do
  x86_64-w64-mingw32-strip -o "$stage/x64/$exe" "$root/build/win64/$exe"
  i686-w64-mingw32-strip -o "$stage/x86/$exe" "$root/build/win32/$exe"
done
for f in "$root"/resources/Languages/*.ini; do
  case "$f" in *.source.ini) ;; *) cp "$f" "$stage/Languages/" ;; esac
done
[ -f "$root/resources/optcfg" ] && cp "$root/resources/optcfg" "$stage/"
# The one-click cleaning shortcut takes its icon from beside the program.
cp "$root/resources/1c.ico" "$stage/"

mkdir -p "$out"
out="$(cd "$out" && pwd)"
setup="$out/HivewardenSetup.exe"
portable="$out/Hivewarden-$version-portable.zip"
rm -f "$setup" "$portable" "$out/SHA256SUMS"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" "$root/installer/HivewardenSetup.nsi"

tree="$root/build/dist-portable"
rm -rf "$tree"
for arch in x64:Hivewarden-64bit x86:Hivewarden-32bit; do
  dir="$tree/${arch#*:}"
  mkdir -p "$dir/Languages"
  cp "$stage/${arch%%:*}/"*.exe "$dir/"
  cp "$stage/Languages/"*.ini "$dir/Languages/"
  cp "$stage/1c.ico" "$dir/"
  : > "$dir/config.ini"
done
(cd "$tree" && zip -qrX "$portable" Hivewarden-64bit Hivewarden-32bit)

(cd "$out" && sha256sum "$(basename "$setup")" "$(basename "$portable")" > SHA256SUMS)
echo "Hivewarden $version:"
(cd "$out" && ls -l "$(basename "$setup")" "$(basename "$portable")" | awk '{print "  " $NF ": " $5 " bytes"}')
