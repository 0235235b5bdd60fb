#!/usr/bin/env bash
# The tools' own writes that do not land, as a user runs them: offhand-record told to keep its
# recording in a folder that does not exist, at a folder, at a device that takes nothing, on a
# full disk; offhand-sim and offhand-record told to draw their picture in a folder that does not
# exist, at a folder, at a device that takes nothing, and writing their timelines to a full
# device. Each is the program's own failure: exit code 4 and the reason on standard error,
# nothing left where the recording or picture should have been; the same runs with a writable
# destination exit 0.
# usage: own_write_failures.sh RUN OFFHAND_SIM OFFHAND_RECORD SCENARIO
#   RUN: what starts a Windows program (scripts/wine-run), or env.
# Copyright (c) OffHandHolster contributors. MIT licence.
set -euo pipefail
run=$1 sim=$2 record=$3 scenario=$4
native=1
case "$record" in *.exe) native=0 ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/own-write-failures.XXXXXX")
trap 'umount "$work/disk" 2>/dev/null || true; rm -rf "$work"' EXIT
failed=0
fail() {
    echo "own_write_failures: $*" >&2
    failed=1
}

# expect CODE WHAT COMMAND...: runs it, its output in $work/out and $work/err.
expect() {
    local code=$1 what=$2 status=0
    shift 2
    "$@" >"$work/out" 2>"$work/err" || status=$?
    tr -d '\r' <"$work/err" >"$work/err.txt"
    if [ "$status" != "$code" ]; then
        fail "$what: exit code $status, not $code; its standard error:"
        sed 's/^/    /' "$work/err.txt" >&2
    fi
}

# keep NAME DESTINATION: offhand-record told to keep the recording there, which it cannot.
keep_refused() {
    local name=$1 destination=$2
    expect 4 "$name" "$run" "$record" "$scenario" "$destination"
    grep -q "^offhand-record: the recording could not be kept at .*: " "$work/err.txt" ||
        fail "$name: no reason given"
    grep -q "^End after " "$work/out" || fail "$name: the ride itself did not end"
}

expect 0 "a writable destination" "$run" "$record" "$scenario" "$work/kept.txt"
[ "$(head -1 "$work/kept.txt" 2>/dev/null | tr -d '\r')" = "offhand-recording 1" ] ||
    fail "a writable destination: no recording kept"

keep_refused "a destination in no folder" "$work/no-such-folder/kept.txt"
[ ! -e "$work/no-such-folder" ] || fail "a destination in no folder: the folder was made"

mkdir "$work/folder"
keep_refused "a folder as the destination" "$work/folder"
[ -z "$(ls -A "$work/folder")" ] || fail "a folder as the destination: something went into it"

if [ "$native" = 1 ]; then
    keep_refused "a device that takes nothing as the destination" /dev/full
    # A disk that root cannot fill past: a small tmpfs, filled, in a mount namespace of its own.
    if [ "$(id -u)" = 0 ] && unshare --mount true 2>/dev/null; then
        # shellcheck disable=SC2016  # the inner shell expands them
        expect 4 "a destination on a full disk" unshare --mount --propagation private sh -c '
            mkdir "$1/disk" && mount -t tmpfs -o size=64k own-write-failures "$1/disk" || exit 9
            cat /dev/zero >"$1/disk/filler" 2>/dev/null
            exec "$2" "$3" "$1/disk/kept.txt"' sh "$work" "$record" "$scenario"
        grep -q "^offhand-record: the recording could not be kept at .*: " "$work/err.txt" ||
            fail "a destination on a full disk: no reason given"
    else
        echo "own_write_failures: no full disk here (not root): skipped that destination"
    fi
fi

# picture_refused NAME PROGRAM DESTINATION ARGUMENTS...: the program told to draw its ride's
# picture there, which it cannot.
picture_refused() {
    local name=$1 program=$2 destination=$3
    shift 3
    expect 4 "$name" "$run" "$program" --picture "$destination" "$@"
    grep -q "^$(basename "$program" .exe): the picture could not be written to .*: " \
        "$work/err.txt" || fail "$name: no reason given"
    grep -q "^End after " "$work/out" || fail "$name: the ride itself did not end"
}

for tool in "$sim" "$record"; do
    what="$(basename "$tool" .exe)'s picture"
    rest=("$scenario")
    [ "$tool" = "$sim" ] || rest+=("$work/kept-with-picture.txt")
    picture_refused "$what in no folder" "$tool" "$work/no-such-folder/ride.svg" "${rest[@]}"
    [ ! -e "$work/no-such-folder" ] || fail "$what in no folder: the folder was made"
    picture_refused "$what at a folder" "$tool" "$work/folder" "${rest[@]}"
    [ -z "$(ls -A "$work/folder")" ] || fail "$what at a folder: something went into it"
    if [ "$native" = 1 ]; then
        picture_refused "$what to a device that takes nothing" "$tool" /dev/full "${rest[@]}"
    fi
done

# The timeline to a device that takes nothing (under wine too: it reaches the program as a
# file that refuses every write).
# shellcheck disable=SC2016  # the inner shell expands them
expect 4 "offhand-sim's timeline to a full device" sh -c 'exec "$@" >/dev/full' sh \
    "$run" "$sim" "$scenario"
grep -q "^offhand-sim: the output could not be written" "$work/err.txt" ||
    fail "offhand-sim's timeline to a full device: no reason given"
# shellcheck disable=SC2016  # the inner shell expands them
expect 4 "offhand-record's timeline to a full device" sh -c 'exec "$@" >/dev/full' sh \
    "$run" "$record" "$scenario" "$work/kept-again.txt"
grep -q "^offhand-record: the output could not be written" "$work/err.txt" ||
    fail "offhand-record's timeline to a full device: no reason given"

[ "$failed" = 0 ] || exit 1
echo "own_write_failures: every write of the tools' own that did not land gave exit code 4"
