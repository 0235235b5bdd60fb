#!/usr/bin/env bash
# The soak ended as its user ends it: Ctrl-C (SIGINT), `timeout` (SIGTERM) and a closed terminal
# (SIGHUP) in the middle of a long soak. Each ends within seconds with 128 and the signal's
# number, says after how many frames, and leaves no game folder behind.
# usage: soak_signals.sh OFFHAND_SOAK
# Copyright (c) OffHandHolster contributors. MIT licence.
set -euo pipefail
soak=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/soak-signals.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

for signal in INT TERM HUP; do
    # A temporary folder of its own: the soak makes its game folder there.
    rm -rf "$work/tmp"
    mkdir "$work/tmp"
    status=0
    # Far more frames than two seconds play; KILL after ten more seconds when it does not end.
    TMPDIR=$work/tmp timeout --preserve-status -k 10 -s "$signal" 2 "$soak" 1000000000 \
        >"$work/out" 2>"$work/err" || status=$?
    expected=$((128 + $(kill -l "$signal")))
    if [ "$status" != "$expected" ]; then
        echo "soak_signals: SIG$signal: exit code $status, not $expected" >&2
        failed=1
    fi
    if ! grep -q "^offhand-soak: ended by signal $(kill -l "$signal") after [1-9][0-9]* frames" \
        "$work/err"; then
        echo "soak_signals: SIG$signal: the soak did not say that the signal ended it:" >&2
        cat "$work/err" >&2
        failed=1
    fi
    if [ -n "$(ls -A "$work/tmp")" ]; then
        echo "soak_signals: SIG$signal left in its temporary folder: $(ls -A "$work/tmp")" >&2
        failed=1
    fi
done
exit "$failed"
