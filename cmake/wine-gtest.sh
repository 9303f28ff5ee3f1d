#!/usr/bin/env bash
# Runs a test program under Wine and passes only on gtest's own verdict:
# a Wine process that is killed or dies in its exit path can still end
# with code 0, so the exit code alone proves nothing.
#   wine-gtest.sh TEST.exe [gtest arguments]
set -uo pipefail
out="$("$(dirname "$0")/wine-run.sh" "$@" 2>&1)"
rc=$?
printf '%s\n' "$out"
if [ $rc -ne 0 ]; then exit $rc; fi
if ! grep -q '^\[  PASSED  \]' <<<"${out//$'\r'/}" || grep -q '^\[  FAILED  \]' <<<"${out//$'\r'/}"; then
  echo "no passing verdict from $1 (exit code $rc)" >&2
  exit 1
fi
