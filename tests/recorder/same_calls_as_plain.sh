#!/usr/bin/env bash
# Every shipped scenario, played by the recorder (offhand-record) and by the plain plug-in
# (offhand-sim), gives the same timeline with every native call and every state file write,
# and the recorder leaves a recording of it. Natively the two programs link the plug-in in; in
# the Windows build they load OffHandHolster-recorder.asi and OffHandHolster.asi under wine.
#   same_calls_as_plain.sh OFFHAND_SIM OFFHAND_RECORD SCENARIO_FOLDER
set -euo pipefail
plain=$1
recorder=$2
scenarios=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
runner=()
case "$plain" in
    *.exe) runner=("$root/scripts/wine-run") ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count=0
for scenario in "$scenarios"/*.txt; do
    name=$(basename "$scenario" .txt)
    # The timelines and exit codes; what the programs say on stderr (a sanitizer's notes) aside.
    plain_status=0
    recorder_status=0
    "${runner[@]}" "$plain" --trace -- "$scenario" >"$work/$name.plain" 2>"$work/$name.err" ||
        plain_status=$?
    "${runner[@]}" "$recorder" --trace "$scenario" "$work/$name.recording" \
        >"$work/$name.recorder" 2>>"$work/$name.err" || recorder_status=$?
    echo "exit code $plain_status" >>"$work/$name.plain"
    echo "exit code $recorder_status" >>"$work/$name.recorder"
    if ! diff -u <(tr -d '\r' <"$work/$name.plain") <(tr -d '\r' <"$work/$name.recorder") \
        >"$work/$name.diff"; then
        head -10 "$work/$name.err" >&2
        head -40 "$work/$name.diff" >&2
        echo "same_calls_as_plain: $name differs between the plain plug-in and the recorder" >&2
        exit 1
    fi
    if [ "$(head -1 "$work/$name.recording" 2>/dev/null)" != "offhand-recording 1" ]; then
        echo "same_calls_as_plain: $name left no recording" >&2
        exit 1
    fi
    grep -q '^promptHoldCompleted' "$work/$name.recording" || {
        echo "same_calls_as_plain: the recording of $name holds no frame" >&2
        exit 1
    }
    count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "same_calls_as_plain: no scenario in $scenarios" >&2; exit 1; }
echo "same_calls_as_plain: $count scenarios, the same calls and writes with the recorder"
