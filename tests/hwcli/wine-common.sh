# Sourced by the hwcli Wine scripts with hwcli.exe as "$1": `run` starts a
# program under the build tree's Wine prefix, `host` is a private folder
# (removed by `cleanup_host`) and `win` its Windows name.
exe="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export HW_BUILD_DIR="$(cd "$(dirname "$exe")" && pwd)"
run() { "$root/cmake/wine-run.sh" "$@"; }
host="$(mktemp -d)"
win="Z:${host//\//\\}"
cleanup_host() { rm -rf "$host"; }
fail() { echo "FAILED: $*" >&2; cat "$host"/out* >&2 2>/dev/null || true; exit 1; }
