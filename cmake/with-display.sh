#!/usr/bin/env bash
# Runs a command with an X display: the caller's when there is one (the
# test command runs all Wine tests under one virtual display, so that every
# Wine process shares it), else a private virtual one.
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
