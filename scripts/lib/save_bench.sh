#!/usr/bin/env bash
# The save of a frame that saves, the plug-in's against the plain write (open, cut, write,
# close), natively and under wine: the median wall time of SAVES saves in a row, and the system
# calls of one save, counted by strace as the difference of a run with SAVES saves and one
# without. Under wine these are the calls of the program's process; the wine server, which
# answers many of them, is counted apart.
#   save_bench.sh SAVES
set -euo pipefail
saves=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source scripts/common.sh
configure_and_build bench
run_quietly "configure windows" cmake --preset windows
run_quietly "build save_bench.exe" cmake --build --preset windows --target save_bench
ensure_wine_prefix
start_wine_server
work=$(mktemp -d)
on_exit "rm -rf $(printf %q "$work")"
# The server of this build's prefix: the one working in its folder.
server=""
for pid in $(pgrep -f "wineserver.* -p" || true); do
    case "$(readlink "/proc/$pid/cwd" 2>/dev/null)" in
        "$root/build/windows/wine/"*) server=$pid ;;
    esac
done

# calls OUT COMMAND...: the system calls that strace counted for COMMAND.
calls() {
    local out=$1
    shift
    strace -f -c -o "$out" "$@" >/dev/null
    awk '$NF == "total" {print $4}' "$out"
}
# server_calls COMMAND...: the system calls of the wine server while COMMAND runs.
server_calls() {
    [ -n "$server" ] || { "$@" >/dev/null; echo "-"; return; }
    strace -c -o "$work/server" -p "$server" 2>/dev/null &
    local tracer=$!
    sleep 0.5
    "$@" >/dev/null
    kill -INT "$tracer"
    wait "$tracer" || true
    awk '$NF == "total" {print $4}' "$work/server"
}
per_save() { awk -v a="$1" -v b="$2" -v n="$saves" 'BEGIN {printf "%.1f", (b - a) / n}'; }

echo "the save of a frame that saves: median and quartiles of $saves saves in a row, in us;"
echo "system calls per save (strace, $saves saves less none)"
printf '%-8s %-8s %-40s %12s %12s\n' build way "time per save (us)" "system calls" "wine server"
for build in native wine; do
    for way in plug-in plain; do
        if [ "$build" = native ]; then
            program=(build/bench/bench/save_bench "$way")
        else
            program=(scripts/wine-run build/windows/bin/save_bench.exe "$way")
        fi
        time=$("${program[@]}" "$saves" | tr -d '\r' | sed 's/.*median //')
        none=$(calls "$work/none" "${program[@]}" 0)
        some=$(calls "$work/some" "${program[@]}" "$saves")
        server_column=-
        if [ "$build" = wine ]; then
            none_server=$(server_calls "${program[@]}" 0)
            some_server=$(server_calls "${program[@]}" "$saves")
            [ "$none_server" = - ] || server_column=$(per_save "$none_server" "$some_server")
        fi
        printf '%-8s %-8s %-40s %12s %12s\n' "$build" "$way" "$time" \
            "$(per_save "$none" "$some")" "$server_column"
    done
done
