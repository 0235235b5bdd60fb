#!/usr/bin/env bash
# Every shipped scenario gives the same timeline from the real DLL under wine as from the
# same code linked natively, and both runners finish it without failing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
native=build/native/tools/offhand-sim/offhand-sim
windows=build/windows/bin/offhand-sim.exe
work=build/windows/same-timelines
rm -rf "$work"
mkdir -p "$work"

# run NAME PROGRAM...: the timeline into $work/NAME.out, its errors into $work/NAME.err.
run() {
    local name=$1
    shift
    local status=0
    "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
    if [ "$status" != 0 ]; then
        echo "same_timelines: $* failed with exit code $status:" >&2
        head -20 "$work/$name.err" "$work/$name.out" >&2
        exit 1
    fi
}

count=0
for scenario in scenarios/*.txt; do
    for trace in "" --trace; do
        run native "$native" $trace -- "$scenario"
        run dll scripts/wine-run "$windows" $trace -- "$scenario"
        if ! diff "$work/native.out" "$work/dll.out" >"$work/timeline.diff"; then
            echo "same_timelines: $scenario $trace differs (native < > DLL):" >&2
            head -20 "$work/timeline.diff" >&2
            exit 1
        fi
        count=$((count + 1))
    done
done
rm -rf "$work"
echo "same_timelines: $count timelines identical, native and DLL"
