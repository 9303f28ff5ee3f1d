#!/usr/bin/env bash
# Generates resources/Languages/English.ini (UTF-16LE with byte-order mark,
# CR LF line ends) from the readable UTF-8 English.source.ini beside it.
set -euo pipefail
dir="$(cd "$(dirname "$0")/.." && pwd)/resources/Languages"
{ printf '\xff\xfe'; sed 's/\r$//; s/$/\r/' "$dir/English.source.ini" | iconv -f UTF-8 -t UTF-16LE; } > "$dir/English.ini"
