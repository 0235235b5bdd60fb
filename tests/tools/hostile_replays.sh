#!/usr/bin/env bash
# The replay against recordings and signals that would turn it against its user, run as a user
# runs it: a huge component count under a memory limit, a FIFO, a device and a folder given as
# the recording, SIGTERM, two Ctrl-C and `timeout` in the middle of a long replay. Each ends with
# its exit code within a time limit, keeps its output and leaves no game folder behind.
# usage: hostile_replays.sh RUN RUNNER OFFHAND_RECORD SCENARIO [MEMORY_LIMIT_KIB]
#   RUN: what starts a Windows runner (scripts/wine-run), or env; OFFHAND_RECORD and SCENARIO:
#   the recorder of this build and the default ride, recorded first, so that the recording is
#   the plug-in's as it stands; MEMORY_LIMIT_KIB: the address space the runner may take (not
#   under a sanitizer or wine, which reserve more than they use).
# Copyright (c) OffHandHolster contributors. MIT licence.
set -euo pipefail
# Each run in a process group of its own, as a shell with job control starts it, so that a
# Ctrl-C can be sent to its group as a terminal sends it.
set -m
run=$1 runner=$2 record=$3 scenario=$4 limit=${5:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/hostile-replays.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
    echo "hostile_replays: $*" >&2
    failed=1
}

# The game folders of a run are made in the temporary folder that the runner sees: one of
# this test's own (under wine a prefix of its own, so that no other test's folder shows there).
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp
case "$runner" in
    *.exe)
        source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../../scripts/lib/wine_prefix.sh"
        make_wine_prefix "$run" "$(dirname "$(dirname "$runner")")/wine" "$work/wine"
        export WINEPREFIX=$work/wine
        trap 'WINEPREFIX=$work/wine "$run" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
        games=$work/wine/drive_c/users
        ;;
    *) games=$work/tmp ;;
esac

# Under wine a signal reaches the runner as Ctrl-C (wine itself would end it at once), as
# scripts/offhand-sim runs it: the exit code is then Ctrl-C's.
signals=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../../scripts/lib/signals_as_ctrl_c.sh
sigterm_exit=143
case "$runner" in
    *.exe) runs=("$signals" "$run" "$runner") sigterm_exit=130 ;;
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

[ "$failed" = 0 ] && echo "hostile_replays: every hostile replay ended as it should"
exit "$failed"
