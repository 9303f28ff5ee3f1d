#!/usr/bin/env bash
# Sourced by the Wine scripts: hw_ensure_prefix BUILD_DIR boots the build
# tree's prefix once. With 32-bit Wine installed the prefix must be a WoW64
# one (a populated syswow64), so that 32-bit registrations name real files;
# a prefix booted before 32-bit Wine was installed is made again.
hw_wine32_installed() { [ -e /usr/lib/wine/wine ] || [ -d /usr/lib/wine/i386-windows ]; }

hw_prefix_is_stale() {
  local prefix="$1"
  hw_wine32_installed || return 1
  # A 32-bit Windows prefix has no syswow64 at all: never stale for that.
  [ "${WINEARCH:-}" = win32 ] && return 1
  grep -q '^#arch=win32' "$prefix/system.reg" 2>/dev/null && return 1
  [ -n "$(ls -A "$prefix/drive_c/windows/syswow64" 2>/dev/null | head -n 1)" ] && return 1
  return 0
}

# A program that crashes must end with a backtrace on its error output, not
# wait forever behind the crash dialog on a display nobody looks at.
hw_quiet_crashes() {
  local prefix="$1"
  [ -f "$prefix/.hw-crash-dialog-off" ] && return 0
  WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1 && touch "$prefix/.hw-crash-dialog-off"
}

hw_ensure_prefix() {
  local build_dir="$1"
  local prefix="${WINEPREFIX:-$build_dir/wineprefix}"
  if [ -f "$prefix/.hw-booted" ] && ! hw_prefix_is_stale "$prefix"; then hw_quiet_crashes "$prefix"; return 0; fi
  exec 9>"$build_dir/.wineprefix.lock"
  flock 9
  if [ -f "$prefix/.hw-booted" ] && hw_prefix_is_stale "$prefix"; then
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
  fi
  if [ ! -f "$prefix/.hw-booted" ]; then
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1 || true
    hw_quiet_crashes "$prefix"
    # The first boot goes on in the background (services, the desktop, the
    # 32-bit side) after wineboot returns; tests start on a settled prefix.
    # No persistent server runs yet for a prefix that was never booted.
    WINEPREFIX="$prefix" timeout 300 wineserver -w 2>/dev/null || true
    touch "$prefix/.hw-booted"
  fi
  flock -u 9
  exec 9>&-
}
