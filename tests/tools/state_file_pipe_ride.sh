#!/usr/bin/env bash
# A pipe swapped in for the state file in the middle of a ride, as a player's tool might leave
# one: the plug-in neither saves into it nor waits on it when it reads the file again for the
# retrieve, and the runner's clean-up of its game folder ends whatever it finds there. The ride
# ends by itself, well within its time limit, with its normal end line; what the clean-up could
# not remove (under wine the pipe) it names.
# usage: state_file_pipe_ride.sh RUN RUNNER [SECONDS]
#   RUN: what starts a Windows runner (scripts/wine-run), or env; SECONDS: the time limit
#   (120 unless given), far above what the ride takes.
# Copyright (c) OffHandHolster contributors. MIT licence.
set -euo pipefail
run=$1 runner=$2 limit=${3:-120}
work=$(mktemp -d "${TMPDIR:-/tmp}/state-file-pipe.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The game folders in a temporary folder of this test's own, removed at the exit.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../../scripts/lib/wine_prefix.sh"
runs_in_own_folders "$run" "$runner" "$work"

# The remove, then a long ride away (the pipe comes in at its start), then the retrieve, which
# reads the state file again and saves.
cat >"$work/ride.txt" <<'EOF'
wear clothing_sp_offhand_000
state-file "899611344 1 1"
horse 10 0 0
player 30 0 0
hold-time 30
walk-to horse 60
hold-sprint until remove
wait 100000
hold-sprint 40
wait 30
EOF

started=$SECONDS
status=0
timeout -k 5 "$limit" "$run" "$runner" "$work/ride.txt" >"$work/out" 2>"$work/err" &
ride=$!
# Once the remove's second save is in the timeline, the plug-in writes nothing until the
# retrieve: the file is swapped for a pipe then.
swapped=""
for _ in $(seq 1 2000); do
    if grep -q 'state file written: "899611344 0 0"' "$work/out" 2>/dev/null; then
        file=$(find "$games" -path '*/offhand-game-*/Tandrel/donotedit.dat' 2>/dev/null | head -1)
        if [ -n "$file" ] && mkfifo "$work/pipe" && mv -f "$work/pipe" "$file"; then
            swapped=$file
        fi
        break
    fi
    kill -0 "$ride" 2>/dev/null || break
    sleep 0.01
done
wait "$ride" || status=$?
seconds=$((SECONDS - started))

failed=0
fail() {
    echo "state_file_pipe_ride: $*" >&2
    failed=1
}
[ -n "$swapped" ] || fail "the state file was not swapped for a pipe during the ride"
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    fail "the ride did not end within $limit s"
elif [ "$status" != 0 ]; then
    fail "exit code $status"
fi
grep -q '^End after [0-9]* frames: ' "$work/out" || fail "no end line"
grep -q 'state file gone' "$work/out" || fail "the timeline does not show the pipe's coming"
if [ "$failed" != 0 ]; then
    tail -n 5 "$work/out" "$work/err" >&2
    exit 1
fi
echo "state_file_pipe_ride: the ride with a pipe for its state file ended in $seconds s:" \
    "$(grep '^End after' "$work/out" | tr -d '\r')"
tr -d '\r' <"$work/err" | grep 'could not remove' | sed 's/^/    /' || true
