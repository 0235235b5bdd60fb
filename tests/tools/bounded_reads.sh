#!/usr/bin/env bash
# The runner's reads, bounded before they begin and stopped by a signal within them: a sparse
# recording and a sparse scenario past their bounds are refused by their size (exit 2, at once:
# they take no room here, and a read of them would take gigabytes); Ctrl-C while a recording of
# zero bytes within the bound is read ends the run with 130 and leaves nothing in TMPDIR; and
# natively a memory limit that the read exceeds is exit 4, said as such. The signal is sent once
# the runner has the file open, with the runner held still (SIGSTOP) around it, so that the case
# never depends on how fast the machine reads: where the read had already ended when the runner
# was held, the case is tried again.
#   bounded_reads.sh RUN OFFHAND_SIM [MEMORY_LIMIT]
# RUN: scripts/wine-run for the Windows build, else env; MEMORY_LIMIT: KiB of address space that
# the largest recording's read passes (natively, without a sanitizer), or none.
# Copyright (c) OffHandHolster contributors. MIT licence.
set -euo pipefail
run=$1
[ "$run" = env ] || run=$(readlink -f "$run")
sim=$(readlink -f "$2")
memory_limit=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/bounded-reads.XXXXXX")
source "$(dirname "$0")/../../scripts/lib/wine_prefix.sh"
runs_in_own_folders "$(dirname "$0")/../../scripts/wine-run" "$sim" "$work"
cd "$work"
failed=0
fail() {
    echo "bounded_reads: $*" >&2
    failed=1
}

# refused NAME STATUS TEXT COMMAND...: its exit code and a text of its standard error.
refused() {
    local name=$1 expected=$2 text=$3 status=0
    shift 3
    "$@" >out.txt 2>err.txt || status=$?
    [ "$status" = "$expected" ] || fail "$name: exit code $status, not $expected"
    tr -d '\r' <err.txt | grep -qF -- "$text" || fail "$name: standard error does not say \"$text\""
    [ "$failed" = 0 ] || cat err.txt >&2
}

truncate -s 20G sparse-recording.txt
refused "a sparse 20 GB recording" 2 \
    "sparse-recording.txt: cannot be read: it holds 21474836480 bytes, more than the 384 MiB" \
    "$run" "$sim" --replay sparse-recording.txt
truncate -s 1G sparse-scenario.txt
refused "a sparse 1 GB scenario" 2 \
    "sparse-scenario.txt: cannot be read: it holds 1073741824 bytes, more than the 16 MiB" \
    "$run" "$sim" sparse-scenario.txt
rm -f sparse-recording.txt sparse-scenario.txt

# The largest recording that the recorder writes, of zero bytes (a power cut's tail).
truncate -s 384M zeros.txt
if [ -n "$memory_limit" ]; then
    # shellcheck disable=SC2016  # expanded by that shell
    refused "a read past a memory limit" 4 "the runner ran out of memory" \
        sh -c 'ulimit -v "$1" && exec "$0" --replay zeros.txt' "$sim" "$memory_limit"
fi

# Whether process $1 has zeros.txt open.
reading() {
    find "/proc/$1/fd" -lname '*/zeros.txt' 2>/dev/null | grep -q .
}
status=none
for attempt in 1 2 3 4 5; do
    "$run" "$sim" --replay zeros.txt >out.txt 2>err.txt &
    pid=$!
    while kill -0 "$pid" 2>/dev/null && ! reading "$pid"; do
        sleep 0.01
    done
    kill -STOP "$pid" 2>/dev/null || true
    if reading "$pid"; then
        kill -INT "$pid"
        kill -CONT "$pid"
        status=0
        wait "$pid" || status=$?
        break
    fi
    kill -CONT "$pid" 2>/dev/null || true
    wait "$pid" || true
    echo "bounded_reads: attempt $attempt: the read ended before the signal; again"
done
[ "$status" != none ] || fail "Ctrl-C inside the read: the read always ended first"
[ "$status" = none ] || [ "$status" = 130 ] || fail "Ctrl-C inside the read: exit code $status, not 130"
[ "$status" = none ] || tr -d '\r' <out.txt | grep -qx "Interrupted before the first frame" ||
    fail "Ctrl-C inside the read: the run did not say that it was interrupted before the first frame"
left=$(find "$games" -name 'offhand-*' 2>/dev/null || true)
[ -z "$left" ] || fail "left behind: $left"
exit "$failed"
