#!/usr/bin/env bash
# The soak's frame count and seed: a whole number that fits, or the soak refuses to start (exit
# 2 with its usage), so that a slip never runs another seed than the one asked for.
# usage: soak_arguments.sh OFFHAND_SOAK
# Copyright (c) OffHandHolster contributors. MIT licence.
set -euo pipefail
soak=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/soak-arguments.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
# FRAMES SEED, and the exit code: 2 refused; "taken" played with that seed, whatever the ride
# then finds (a fact changed in the plug-in and not in the model ends it at its first frame).
while read -r frames seed expected; do
    status=0
    TMPDIR=$work "$soak" "$frames" "$seed" >"$work/out" 2>"$work/err" || status=$?
    [ "$expected" != taken ] || [ "$status" = 2 ] || expected=$status
    if [ "$status" != "$expected" ]; then
        echo "soak_arguments: offhand-soak $frames $seed: exit code $status, not $expected" >&2
        cat "$work/err" >&2
        failed=1
    elif [ "$expected" != 2 ] && ! grep -qF "(seed $seed" "$work/out" "$work/err"; then
        echo "soak_arguments: offhand-soak $frames $seed did not play seed $seed:" >&2
        cat "$work/out" "$work/err" >&2
        failed=1
    fi
done <<'CASES'
10 abc 2
10 -1 2
10 +7 2
10 7x 2
10 18446744073709551616 2
abc 7 2
0 7 2
-5 7 2
9223372036854775808 7 2
10 18446744073709551615 taken
10 0 taken
CASES
exit "$failed"
