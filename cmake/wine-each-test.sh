#!/usr/bin/env bash
# Runs every test of a window-test program in a process of its own under
# Wine: window tests leave state behind in their process (windows, timers,
# focus) that can stall a later test's modal window, and each case must
# show what it shows on its own. A case that hangs fails after a limit
# instead of holding the whole suite.
#   wine-each-test.sh TEST.exe [seconds per case]
set -uo pipefail
exe="$1"; limit="${2:-300}"
run="$(dirname "$0")/wine-run.sh"
mapfile -t cases < <("$run" "$exe" --gtest_list_tests | tr -d '\r' | awk '
  /^[^ ]/ { suite = $1; next }
  /^  / { name = $1; if (suite !~ /^DISABLED_/ && name !~ /^DISABLED_/) print suite name }')
[ "${#cases[@]}" -gt 0 ] || { echo "no test cases listed by $exe" >&2; exit 1; }
failed=()
for c in "${cases[@]}"; do
  out="$(timeout -k 10 "$limit" "$run" "$exe" --gtest_brief=1 --gtest_filter="$c" 2>&1)"
  rc=$?
  # A run that ends without gtest's own verdict did not pass, whatever its exit code.
  if [ $rc -ne 0 ] || ! grep -q "PASSED" <<<"$out"; then
    failed+=("$c")
    echo "$out"
    [ $rc -eq 124 ] && echo "$c: no verdict after $limit s"
  fi
done
echo "${#cases[@]} cases, ${#failed[@]} failed"
for c in "${failed[@]}"; do echo "FAILED: $c"; done
[ "${#failed[@]}" -eq 0 ]
