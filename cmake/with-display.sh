#!/usr/bin/env bash
# Runs a command with an X display: the caller's when there is one (the
# test command runs all Wine tests under one virtual display, so that every
# Wine process shares it), else a private virtual one.
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
# Wine's desktop process stays bound to the display it started on, and a
# kept-alive server keeps it past that display's end: a later private
# display would then get no window at all. The prefix's server is ended
# before and after a private display so that each one starts afresh.
end_server() {
  [ -n "${HW_BUILD_DIR:-}" ] && [ -d "$HW_BUILD_DIR/wineprefix" ] &&
    WINEPREFIX="$HW_BUILD_DIR/wineprefix" wineserver -k >/dev/null 2>&1
  return 0
}
end_server
xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
rc=$?
end_server
exit $rc
