#!/usr/bin/env bash
# Fuzzes the parsers of the online answers (update, news, unread messages)
# with libFuzzer under ASan and UBSan for a bounded time (default 120 s),
# seeded with a few well-formed answers written here.
# usage: scripts/fuzz-online.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
secs="${1:-120}"
out="$root/build/fuzz-online"
mkdir -p "$out/corpus"
if ! command -v clang++ >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi
json="$out/json-include"
mkdir -p "$json"
[ -e "$json/nlohmann" ] || ln -s /usr/include/nlohmann "$json/nlohmann"
# The parsers reach the configuration, the registry and the language files
# through the shell; the whole portable shell and registry layer comes along.
mapfile -t src < <(cd "$root" && ls src/online/*.cpp src/shell/*.cpp src/registry/*.cpp)
(cd "$root" && clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I src -isystem "$json" fuzz/online_fuzz.cpp "${src[@]}" -lz -lpthread -o "$out/online_fuzz")
printf '%s' '{"stopped":0,"build":800,"forceupdate":1,"blog_url":"https://b","url":"https://u","update_info":"a\nb"}' \
  >"$out/corpus/update"
printf '%s' '{"servertime":"2026-12-14","news":[{"id":5,"expired":"2026-12-31","lang":"en","type":1,"title":"T","url":"https://n","FormWidth":400,"FormHeight":300,"color":255}]}' \
  >"$out/corpus/news"
printf '%s' '[{"id":4},{"id":"9"}]' >"$out/corpus/unread"
"$out/online_fuzz" "$out/corpus" -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 \
  -print_final_stats=1 2>&1 | tail -25
