#!/usr/bin/env bash
# scripts/offhand-sim's own failures as a modder meets them: a compile error, a full TMPDIR (a
# source touched, so that the compilers need it), a TMPDIR that does not exist, a timeline into
# a closed pipe (a ride and a replay), a --picture with no file after it; and under wine Ctrl-C to
# the terminal's group while the first run makes wine's prefix. Each ends with its exit code (4
# with the reason; 2 with the runner's own message; 130) and leaves nothing in TMPDIR nor in
# wine's temporary folder. The tree is seen through an overlay whose changes stay in memory, in
# a mount namespace of this test's own, so that the sources, the build folders and the prefix of
# this tree stay as they are for the runs beside it. No case is timed: each waits for what it
# needs (the prefix begun) and says how long it took.
#   offhand_sim_script.sh native|windows
# Copyright (c) OffHandHolster contributors. MIT licence.
set -euo pipefail
preset=$1
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${OFFHAND_IN_MOUNT_NAMESPACE:-}" ]; then
    namespace=(unshare --mount --propagation private)
    [ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount --propagation private)
    exec "${namespace[@]}" env OFFHAND_IN_MOUNT_NAMESPACE=1 "$0" "$@"
fi

# Everything the test writes, in memory of this namespace alone, outside the tree (which the
# overlay covers, and which may lie anywhere, in /tmp too): the tree's changes and the runs'
# temporary folders.
scratch=/dev/shm
mount -t tmpfs -o size=4g offhand-script-test "$scratch"
mkdir "$scratch/upper" "$scratch/overlay-work" "$scratch/temp" "$scratch/full" "$scratch/out"
mount -t overlay offhand-script-tree \
    -o "lowerdir=$root,upperdir=$scratch/upper,workdir=$scratch/overlay-work" "$root"
cd "$root"  # again, through the overlay
prefix=$root/build/windows/wine
# shellcheck disable=SC2317  # run by the trap
finish() {
    [ "$preset" = native ] ||
        WINEPREFIX=$prefix "$root/scripts/wine-run" wineserver -k >/dev/null 2>&1 || true
}
trap finish EXIT
trap 'exit 130' INT TERM

flags=()
[ "$preset" = windows ] || flags=(--native)
temp=$scratch/temp
failed=0
fail() {
    echo "offhand_sim_script: $*" >&2
    failed=1
}

# What runs left: in TMPDIR, and under wine in its prefix's temporary folders, of this view
# (the tests beside this one have theirs in the prefix below it).
leftovers() {
    ls -A "$1"
    local users=$scratch/upper/${prefix#"$root"/}/drive_c/users
    [ ! -d "$users" ] || find "$users" -mindepth 3 -maxdepth 3 -path '*/Temp/offhand-*'
}

# check NAME STATUS TEXT SECONDS TMPDIR: the exit code, a text of its standard error, nothing left.
check() {
    local name=$1 expected=$2 text=$3 seconds=$4 tmp=$5 status
    status=$(cat "$scratch/out/status")
    echo "$name: exit code $status in $seconds s"
    [ "$status" = "$expected" ] || fail "$name: exit code $status, not $expected"
    grep -qF -- "$text" "$scratch/out/err" || fail "$name: its standard error does not say \"$text\""
    local left
    left=$(leftovers "$tmp" | grep -v '^fill$' || true)
    [ -z "$left" ] || fail "$name: left behind: $left"
    if [ "$failed" = 1 ]; then
        sed 's/^/    /' "$scratch/out/err" | tail -15 >&2
    fi
}

# run NAME STATUS TEXT TMPDIR COMMAND...: COMMAND with that TMPDIR, its exit code checked.
run() {
    local name=$1 expected=$2 text=$3 tmp=$4 started status=0
    shift 4
    started=${EPOCHREALTIME/./}
    TMPDIR=$tmp "$@" >"$scratch/out/out" 2>"$scratch/out/err" || status=$?
    echo "$status" >"$scratch/out/status"
    check "$name" "$expected" "$text" "$(seconds_since "$started")" "$tmp"
}
seconds_since() {
    local tenths=$(((${EPOCHREALTIME/./} - $1) / 100000))
    echo "$((tenths / 10)).$((tenths % 10))"
}

# The timeline into a pipe whose reader has gone (head, less quit early), closed before the run
# begins, so that its first write fails wherever the run is then.
# shellcheck disable=SC2317  # run by run
into_closed_pipe() {
    local pipe=$scratch/pipe reader writer status=0
    rm -f "$pipe"
    mkfifo "$pipe"
    # Opened for both first, so that opening the writing end does not wait for a reader.
    # shellcheck disable=SC2094  # the pipe's two ends, on purpose
    exec {reader}<>"$pipe" {writer}>"$pipe"
    exec {reader}<&-
    scripts/offhand-sim "$@" >&"$writer" || status=$?
    exec {writer}>&-
    return "$status"
}

source=tools/offhand-sim/main.cpp
cp "$source" "$scratch/main.cpp"
printf '\n#error a slip of the modder\n' >>"$source"
run "a compile error" 4 "a slip of the modder" "$temp" scripts/offhand-sim "${flags[@]}"
grep -q "^FAILED: build $preset" "$scratch/out/err" || fail "a compile error: not told as the build's"

# A disk too small for the compilers' files, filled; the source as it was, touched.
cp "$scratch/main.cpp" "$source"
mount -t tmpfs -o size=64k offhand-full-temp "$scratch/full"
head -c 1M /dev/zero >"$scratch/full/fill" 2>/dev/null || true
run "a full TMPDIR" 4 "No space left on device" "$scratch/full" scripts/offhand-sim "${flags[@]}"
umount "$scratch/full"

run "no TMPDIR" 4 "offhand-sim: the temporary folder /nonexistent cannot be used: No such file" \
    "$temp" env TMPDIR=/nonexistent scripts/offhand-sim "${flags[@]}"
run "a ride into a closed pipe" 4 "(a full disk, a closed pipe)" "$temp" \
    into_closed_pipe "${flags[@]}"
run "a replay into a closed pipe" 4 "(a full disk, a closed pipe)" "$temp" \
    into_closed_pipe "${flags[@]}" --replay tests/tools/default-ride-recording.txt
# An argument refused by the runner, passed through the script as it stands: nothing rides.
run "--picture with no file" 2 "offhand-sim: --picture takes the file to draw the ride in (an SVG)" \
    "$temp" scripts/offhand-sim "${flags[@]}" --picture
[ ! -s "$scratch/out/out" ] || fail "--picture with no file: it rode all the same"

if [ "$preset" = windows ]; then
    # Ctrl-C as a terminal sends it, to the whole group, once wine has begun to make its prefix.
    # No prefix: an empty folder of this view's own in its place (the tests beside this one
    # use the one below it, their game folders coming and going in it).
    WINEPREFIX=$prefix scripts/wine-run wineserver -k >/dev/null 2>&1 || true
    mount -t tmpfs -o size=2g offhand-no-prefix "$prefix"
    # A group of its own, as a terminal's foreground job; with job control, so that the job
    # does not start with Ctrl-C ignored, as a shell's background job without it does.
    set -m
    TMPDIR=$temp scripts/offhand-sim >"$scratch/out/out" 2>"$scratch/out/err" &
    group=$!
    set +m
    waited=0
    while [ ! -e "$prefix.unfinished" ] && kill -0 "$group" 2>/dev/null && [ "$waited" -lt 6000 ]; do
        sleep 0.05
        waited=$((waited + 1))  # only so that a script that never makes one cannot hang here
    done
    [ -e "$prefix.unfinished" ] || fail "Ctrl-C while wine first starts: no prefix was begun"
    started=${EPOCHREALTIME/./}
    kill -INT -- "-$group" 2>/dev/null || true
    status=0
    wait "$group" || status=$?
    echo "$status" >"$scratch/out/status"
    check "Ctrl-C while wine first starts" 130 "offhand-sim: interrupted before the run" \
        "$(seconds_since "$started")" "$temp"
    [ ! -s "$scratch/out/out" ] || fail "Ctrl-C while wine first starts: the ride played on"
    left=$(find "$prefix/drive_c/users" -mindepth 3 -maxdepth 3 -path '*/Temp/offhand-*' 2>/dev/null || true)
    [ -z "$left" ] || fail "Ctrl-C while wine first starts: left behind: $left"
    # The prefix begun is made afresh by the next run, not taken as it was left.
    [ -e "$prefix.unfinished" ] || fail "Ctrl-C while wine first starts: the prefix looks whole"
fi
exit "$failed"
