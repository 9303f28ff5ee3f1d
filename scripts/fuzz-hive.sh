#!/usr/bin/env bash
# Fuzzes the hive reader with libFuzzer under ASan and UBSan for a bounded
# time (default 300 s), seeded with the small hives of the shared corpora.
# usage: scripts/fuzz-hive.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
secs="${1:-300}"
out="$root/build/fuzz"
mkdir -p "$out/corpus"
if ! command -v clang++ >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi
src=(fuzz/hive_fuzz.cpp src/registry/hive/HiveReader.cpp src/registry/hive/HiveWalk.cpp
     src/registry/hive/HiveDigest.cpp
     src/shell/Codec.cpp src/shell/Text.cpp)
(cd "$root" && clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I src "${src[@]}" -o "$out/hive_fuzz")
# Seeds: every corpus hive up to 600 KB (read at run time, never kept in the project).
find "$root/../shared/corpora/hives" -type f -size -600k ! -name '*.xz' ! -name '*.tsv' \
  -exec cp -n {} "$out/corpus/" \; 2>/dev/null || true
"$out/hive_fuzz" "$out/corpus" -max_total_time="$secs" -max_len=600000 -rss_limit_mb=2048 \
  -print_final_stats=1 2>&1 | tail -25
