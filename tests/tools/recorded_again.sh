#!/usr/bin/env bash
# The default ride recorded again is the checked-in recording byte for byte, but for the time it
# was made and the plug-in version that made it: what the recorder writes, and how, stays.
# usage: recorded_again.sh RUN OFFHAND_RECORD SCENARIO RECORDING
#   RUN: what starts offhand-record (scripts/wine-run, or env).
set -euo pipefail
run=$1 record=$2 scenario=$3 recording=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/recorded-again.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$run" "$record" "$scenario" "$work/again.txt" >"$work/record.out"
made='^(plugin|started) '
if ! cmp -s <(grep -Ev "$made" "$recording") <(grep -Ev "$made" "$work/again.txt"); then
    echo "recorded_again: $scenario recorded again differs from $recording:" >&2
    diff <(grep -Ev "$made" "$recording") <(grep -Ev "$made" "$work/again.txt") | head -20 >&2
    exit 1
fi
echo "recorded_again: $(wc -c <"$work/again.txt") bytes, as $recording has them"
