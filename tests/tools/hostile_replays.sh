#!/usr/bin/env bash
# The replay against recordings and signals that would turn it against its user, run as a user
# runs it: a huge component count under a memory limit, a FIFO, a device and a folder given as
# the recording, SIGTERM, two Ctrl-C and `timeout` in the middle of a long replay, and a table
# of recordings made to cost it time or memory, each played to its end, with a Ctrl-C and under
# `timeout`. Each ends with its exit code within a time limit, keeps its output and leaves no
# game folder behind.
# usage: hostile_replays.sh RUN RUNNER OFFHAND_RECORD SCENARIO [MEMORY_LIMIT_KIB [TIME_LIMIT_S]]
#   RUN: what starts a Windows runner (scripts/wine-run), or env; OFFHAND_RECORD and SCENARIO:
#   the recorder of this build and the default ride, recorded first, so that the recording is
#   the plug-in's as it stands; MEMORY_LIMIT_KIB: the address space the runner may take (not
#   under a sanitizer or wine, which reserve more than they use); TIME_LIMIT_S: the time that a
#   run of the table may take (10 s; more under a sanitizer, which is several times slower).
# Copyright (c) OffHandHolster contributors. MIT licence.
set -euo pipefail
# Each run in a process group of its own, as a shell with job control starts it, so that a
# Ctrl-C can be sent to its group as a terminal sends it.
set -m
run=$1 runner=$2 record=$3 scenario=$4 limit=${5:-} row_limit=${6:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/hostile-replays.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
    echo "hostile_replays: $*" >&2
    failed=1
}

# The game folders in a temporary folder of this test's own, removed at the exit.
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../../scripts/lib/wine_prefix.sh"
runs_in_own_folders "$run" "$runner" "$work"

# Under wine a signal reaches the runner as Ctrl-C (wine itself would end it at once), as
# scripts/offhand-sim runs it: the exit code is then Ctrl-C's.
signals=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../../scripts/lib/signals_as_ctrl_c.sh
sigterm_exit=143
# Under wine a signal that comes just as the program ends can reach wine's own end instead,
# which then gives 255 or the signal's code for the program's (scripts/lib/signals_as_ctrl_c.sh
# sees only wine's).
late_signal_codes=""
case "$runner" in
    *.exe) runs=("$signals" "$run" "$runner") sigterm_exit=130 late_signal_codes="130 255" ;;
    *) runs=("$runner") ;;
esac

# Starts the runner in the background on a recording, its output in $work/NAME.out and .err.
start() {
    local name=$1 file=$2
    "${runs[@]}" --replay "$file" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
}

left_folders() {
    find "$games" -maxdepth 6 -name 'offhand-game-*' 2>/dev/null | head -3
}

expect() {
    local name=$1 want=$2 got=$3 text=$4
    if [ "$got" != "$want" ]; then
        fail "$name: exit code $got, not $want"
        tail -n 5 "$work/$name.out" "$work/$name.err" >&2
    fi
    if ! grep -qF -- "$text" "$work/$name.out" "$work/$name.err"; then
        fail "$name: no \"$text\" in its output"
        tail -n 5 "$work/$name.out" "$work/$name.err" >&2
    fi
    if [ -n "$(left_folders)" ]; then
        fail "$name: left a game folder: $(left_folders)"
        find "$games" -maxdepth 6 -name 'offhand-game-*' -exec rm -rf {} + 2>/dev/null || true
    fi
}

recording=$work/default-ride.txt
"$run" "$record" "$scenario" "$recording" >"$work/record.out"

# A component count of 2147483647: the first call past the recorded frame is a difference, and
# memory stays that of the recorded frame.
sed '0,/^componentCount 257 = 1$/s//componentCount 257 = 2147483647/' "$recording" \
    >"$work/huge-count.txt"
status=0
(
    [ -z "$limit" ] || ulimit -v "$limit"
    start huge-count "$work/huge-count.txt"
    wait "$pid"
) || status=$?
expect huge-count 1 "$status" "Difference in frame"

# Not a plain file: the same message in both builds, at once (a FIFO is never opened).
mkfifo "$work/fifo.txt"
mkdir "$work/folder.txt"
for name in fifo folder; do
    status=0
    start "$name" "$work/$name.txt"
    wait "$pid" || status=$?
    case "$name" in
        fifo) expect fifo 2 "$status" "fifo.txt: cannot be opened: it is no plain file" ;;
        folder) expect folder 2 "$status" "folder.txt: cannot be opened: it is a folder" ;;
    esac
done

# A long replay: the default ride, then more than seven million frames of standing still.
cp "$recording" "$work/long.txt"
for _ in $(seq 200); do echo "same 36000"; done >>"$work/long.txt"

# Waits until the run has played some frames (its progress shows on standard error).
playing() {
    for _ in $(seq 300); do
        grep -q 'offhand-sim: frame' "$work/$1.err" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "$1: no progress on standard error within 30 s"
    return 1
}

# SIGTERM, as a service manager sends it.
start sigterm "$work/long.txt"
if playing sigterm; then
    kill -TERM "$pid"
fi
status=0
wait "$pid" || status=$?
expect sigterm "$sigterm_exit" "$status" "Interrupted after"

# Ctrl-C twice, as an impatient user presses it: to the run's whole process group.
start sigint "$work/long.txt"
if playing sigint; then
    kill -INT -- "-$pid"
    kill -INT -- "-$pid"
fi
status=0
wait "$pid" || status=$?
expect sigint 130 "$status" "Interrupted after"

# `timeout`, which sends SIGTERM to the run and to its process group.
status=0
timeout --preserve-status 4 "${runs[@]}" --replay "$work/long.txt" >"$work/timeout.out" \
    2>"$work/timeout.err" || status=$?
expect timeout "$sigterm_exit" "$status" "Interrupted after"
grep -q '^     1  ' "$work/timeout.out" || fail "timeout: the timeline before the signal is lost"

# One table of recordings made to cost the replay time or memory: a large frame and the most
# frames of standing still after it, the most distinct findings (in frames of the most calls,
# and in one, then a million lines of standing still), a frame past the calls that
# the recorder writes in one and one of exactly as many, and a frame of as many that is
# changed in each of many frames ("~"). Each is played three times: to its end within a time
# limit (natively under the memory limit too), with a Ctrl-C to its process group once it looks
# through the recording (or after a moment, where it never gets there), and under `timeout`.
# Played to its end, it draws its picture too, well-formed and of a bounded size.
# Interrupted, it ends within a few seconds of the signal with the signal's exit code and keeps
# what it printed before; one that ended before the signal ends as it does alone; none leaves
# a game folder.
header=$work/header.txt
sed '/^entry$/,$d' "$recording" >"$header"
header_lines=$(wc -l <"$header")

# COUNT copies of a line.
copies() {
    awk -v line="$1" -v count="$2" 'BEGIN { for (i = 0; i < count; i++) print line }'
}
# One frame of COUNT copies of a call, after the header.
one_frame() {
    cat "$header"
    echo entry
    copies "$1" "$2"
    echo "wait 0"
}

distance='distanceBetweenCoords 1 2 3 4 5 6 0 = 5.196152'  # a finding in every call
largest=65536  # the calls that the recorder writes in one frame (recording::largestFrame)
# 10 000 calls, then the 9 972 000 frames of standing still that 277 lines fold.
{
    one_frame 'playerPed = 257' 10000
    copies 'same 36000' 277
} >"$work/frame-and-stands.txt"
# 160 000 names that the game hashed otherwise than the double, each a finding of its own, in
# frames of the most calls.
{
    cat "$header"
    echo entry
    for frame in 1 2 3; do
        seq -f "hashOfName \"name-$frame-%.0f\" = 0x00000001" 1 \
            $((frame < 3 ? largest : 160000 - 2 * largest))
        echo "wait 0"
    done
} >"$work/distinct-findings.txt"
# As many distinct findings in one frame, then a million frames of standing still, one a line.
{
    cat "$header"
    echo entry
    seq -f 'hashOfName "name-%.0f" = 0x00000001' 1 "$largest"
    echo "wait 0"
    copies 'same 1' 1000000
} >"$work/findings-and-stands.txt"
# A million calls in one frame (47 MB): refused at the first call past the most.
one_frame "$distance" 1000000 >"$work/frame-past-the-most.txt"
# The most calls, of the native with the most arguments, then standing still.
{
    one_frame 'playAnim 0 "" "" 0 0 0 0 0 0 0 0 0 0' "$largest"
    copies 'same 36000' 277
} >"$work/frame-of-the-most.txt"
# The most calls, each a finding, then 20 000 frames that change one of them.
{
    one_frame "$distance" "$largest"
    seq -f '~ 0: 1 2 3 4 5 6 0 = %.0f' 1 20000
} >"$work/most-calls-changed.txt"

# NAME|EXIT|TEXT|MUST: its exit code and a line of its output when it plays to its end; MUST
# "interrupted": it is still looking through the recording a moment after it starts to.
rows=(
    "frame-and-stands|1|Difference in frame 1 at position 0|"
    "distinct-findings|1|hashOfName: \"name-3-28928\" hashed to 0x1, the double's hash is|"
    "findings-and-stands|1|in 1000001 frames (first: frame 1)|"
    "frame-past-the-most|2|frame-past-the-most.txt:$((header_lines + 2 + largest)): frame 1 holds more than the $largest calls|"
    "frame-of-the-most|1|playAnim 0 \"\" \"\" 0 0 0 0 0 0 0 0 0 0|"
    "most-calls-changed|1|not looked through: the look takes at most|interrupted"
)
# row_limit: seconds for a whole run, ample on a loaded machine (the old replay took minutes).
signal_limit=2 # seconds from the signal to the end
picture=()
picture_limit=1024 # KiB: a picture has its columns, however many frames or calls the row has
look=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/picture_look.py
case "$runner" in
    *.exe) no_heading=4 timeout_after=4 ;;  # wine takes a moment to start the runner
    *) no_heading=1 timeout_after=1 ;;
esac
heading="What the recorded game did that the game double never does:"

now() {
    echo "${EPOCHREALTIME/./}"
}
# Starts the runner on a recording in the background, under the memory limit; COMMAND... comes
# first (timeout), if given.
start_limited() {
    local name=$1 file=$2
    shift 2
    (
        [ -z "$limit" ] || ulimit -v "$limit"
        exec "$@" "${runs[@]}" --replay "$file" "${picture[@]}"
    ) >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    started=$(now)
}
# Waits for the run to end, at most SECONDS after START (microseconds); past them it is killed.
# Its exit code in $status, its end in $ended.
await() {
    local deadline=$(($1 + $2 * 1000000))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$(now)" -gt "$deadline" ]; then
            kill -KILL -- "-$pid" 2>/dev/null || true
            break
        fi
        sleep 0.05
    done
    ended=$(now)
    status=0
    wait "$pid" || status=$?
}
seconds() {
    local tenths=$((($2 - $1) / 100000))
    echo "$((tenths / 10)).$((tenths % 10)) s"
}
# The run ended as the row does alone, or as the signal ends it.
ended_as() {
    local name=$1 want=$2 text=$3 interrupted_exit=$4 must=$5
    if grep -q '^Interrupted ' "$work/$name.out"; then
        expect "$name" "$interrupted_exit" "$status" "Interrupted ${must:+after 1 frame, while the recording was looked through}"
        # What it printed before the signal stays: the difference, found before the look.
        if grep -qF "$heading" "$work/$name.out"; then
            grep -qF "Difference in frame 1" "$work/$name.out" ||
                fail "$name: the lines before the signal are lost"
        fi
    elif [ -n "$must" ]; then
        fail "$name: not interrupted (exit code $status), though it was still looking through"
        tail -n 3 "$work/$name.out" "$work/$name.err" >&2
    elif [ "$status" != "$want" ] && [[ " $late_signal_codes " == *" $status "* ]] &&
        cmp -s "$work/$name.out" "$work/${name%-*}.out"; then
        # The run did all that it does alone, byte for byte, and the signal met wine's end.
        echo "$name: the signal came as the run ended, its output whole; wine's exit code $status"
        expect "$name" "$status" "$status" "$text"
    else
        expect "$name" "$want" "$status" "$text"
    fi
}

for row in "${rows[@]}"; do
    IFS='|' read -r name want text must <<<"$row"
    file=$work/$name.txt

    # Played to its end with its picture, which the same limits bound.
    picture=(--picture "$work/$name.svg")
    start_limited "$name" "$file"
    picture=()
    await "$started" "$row_limit"
    expect "$name" "$want" "$status" "$text"
    [ $((ended - started)) -le $((row_limit * 1000000)) ] ||
        fail "$name: still running after $row_limit s"
    if [ "$want" != 2 ]; then
        if [ ! -s "$work/$name.svg" ]; then
            fail "$name: no picture"
        elif [ "$(wc -c <"$work/$name.svg")" -gt $((picture_limit * 1024)) ]; then
            fail "$name: a picture of $(wc -c <"$work/$name.svg") bytes, more than $picture_limit KiB"
        else
            python3 "$look" xml "$work/$name.svg" || fail "$name: its picture as XML"
        fi
    fi
    echo "$name: $(seconds "$started" "$ended"), exit code $status, picture of $(wc -c <"$work/$name.svg" 2>/dev/null || echo 0) bytes"

    # Ctrl-C once it looks through the recording (where the old replay heard no signal), or
    # after a moment (a row that must be interrupted there: however long its read takes).
    start_limited "$name-sigint" "$file"
    wait_heading=$no_heading
    [ -z "$must" ] || wait_heading=$row_limit
    until grep -qF "$heading" "$work/$name-sigint.out" 2>/dev/null ||
        ! kill -0 "$pid" 2>/dev/null || [ "$(now)" -gt $((started + wait_heading * 1000000)) ]; do
        sleep 0.02
    done
    signalled=$(now)
    kill -INT -- "-$pid" 2>/dev/null || true
    await "$signalled" "$signal_limit"
    [ $((ended - signalled)) -le $((signal_limit * 1000000)) ] ||
        fail "$name-sigint: still running $signal_limit s after Ctrl-C"
    ended_as "$name-sigint" "$want" "$text" 130 "$must"
    echo "$name-sigint: $(seconds "$signalled" "$ended") after the signal, exit code $status"

    # `timeout`, which sends SIGTERM to the run and to its process group; the run's own exit code.
    start_limited "$name-timeout" "$file" timeout --preserve-status "$timeout_after"
    await "$started" $((timeout_after + signal_limit))
    [ $((ended - started)) -le $(((timeout_after + signal_limit) * 1000000)) ] ||
        fail "$name-timeout: still running $signal_limit s after timeout's signal"
    ended_as "$name-timeout" "$want" "$text" "$sigterm_exit" ""
    echo "$name-timeout: $(seconds "$started" "$ended"), exit code $status"
done

[ "$failed" = 0 ] && echo "hostile_replays: every hostile replay ended as it should"
exit "$failed"
