#!/usr/bin/env bash
# Record, then replay: the recorder build records the default ride and a ride of the soak's
# kind in the game double, and each recording plays back with no difference, through every
# runner given; all of them tell the same timeline and draw the same picture, byte for byte.
# usage: recorded_rides.sh RUN OFFHAND_RECORD RECORDED_SOAK_RIDE SCENARIO RUNNER...
#   RUN: what starts the recording programs and the Windows runners (scripts/wine-run, or env);
#   a RUNNER ending in .exe is started through RUN, any other as it is.
set -euo pipefail
run=$1 record=$2 soak=$3 scenario=$4
shift 4
for runner in "$@"; do
    if [ ! -x "$runner" ]; then
        echo "recorded_rides: no runner at $runner: build its preset first (scripts/test does)" >&2
        exit 1
    fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/recorded-rides.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$run" "$record" "$scenario" "$work/default-ride.txt" >"$work/record.out"
"$run" "$soak" 6000 15 "$work/soak-ride.txt" >"$work/record.out"

for recording in default-ride soak-ride; do
    first=""
    for runner in "$@"; do
        out="$work/replay-$(basename "$runner").out"
        status=0
        case "$runner" in
            # Standard error apart: a long replay's progress lines come as the clock says.
            *.exe) "$run" "$runner" --replay "$work/$recording.txt" --picture "$out.svg" \
                >"$out" 2>"$out.err" || status=$? ;;
            *) "$runner" --replay "$work/$recording.txt" --picture "$out.svg" >"$out" \
                2>"$out.err" || status=$? ;;
        esac
        if [ "$status" != 0 ] || ! grep -q '^The replay matches the recording' "$out"; then
            echo "recorded_rides: the $recording, replayed by $runner, exit code $status:" >&2
            tail -20 "$out" "$out.err" >&2
            exit 1
        fi
        if [ -z "$first" ]; then
            first=$out
        elif ! diff "$first" "$out" >"$work/replay.diff"; then
            echo "recorded_rides: the $recording replays differently ($first < > $out):" >&2
            head -20 "$work/replay.diff" >&2
            exit 1
        elif ! cmp "$first.svg" "$out.svg" >&2; then
            echo "recorded_rides: the $recording's picture differs ($first.svg, $out.svg)" >&2
            exit 1
        fi
    done
    echo "recorded_rides: $recording, $(wc -c <"$work/$recording.txt") bytes:" \
        "$(grep '^The replay matches' "$first")"
done
