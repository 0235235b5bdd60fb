#!/usr/bin/env bash
# scripts/test's stage lines (scripts/lib/stages.sh), for stages of every kind run in a folder
# of their own: each line fits 160 characters whatever its stage wrote; a stage's skips are
# counted on its line and their reasons listed once at the end; the verdict's line holds its
# three numbers and no other, and the exit code follows it.
#   stage_lines_test.sh
set -uo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "stage_lines_test: $*" >&2
    failures=$((failures + 1))
}

long_note() {
    printf 'checked %s\n' "$(printf 'every word of a long note %.0s' {1..20})" >"$STAGE_NOTE"
}
skipping() {
    echo "ctest: 100% tests passed, 0 tests failed out of 9" >"$STAGE_NOTE"
    printf '%s\t%s\n' A.One "read-only files take writes here (as root)" \
        B.Two "read-only files take writes here (as root)" C.Three "no small disk here" \
        >"$STAGE_SKIPS"
}
long_reason="cannot be made here: the game folder is on no disk of a few hundred KiB"
long_reason+=" (scripts/lib/run_on_full_disk.sh PROGRAM FILTER 1m makes one), said at length"
skipping_too() {
    printf '%s\t%s\n' D.Four "read-only files take writes here (as root)" E.Five "$long_reason" \
        >"$STAGE_SKIPS"
}
failing() {
    echo "what went wrong"
    return 3
}

# in_stages FOLDER STAGE...: each STAGE (a function above, or true) as a stage of scripts/test,
# in FOLDER as the tree's root.
in_stages() {
    local folder=$1 stage_command
    shift
    source "$tree/scripts/common.sh"
    # shellcheck disable=SC2034  # root: read by stages.sh
    root=$folder
    cd "$root" || exit 1
    # shellcheck disable=SC2317  # called by stages.sh
    stop_wine_servers() { :; }
    # shellcheck disable=SC2317  # called by stages.sh
    remove_leftovers() { :; }
    source "$tree/scripts/lib/stages.sh"
    start_stages
    for stage_command in "$@"; do
        stage "$stage_command" "$stage_command"
    done
    finish_stages
}
# run_stages NAME STAGE...: in_stages in $work/NAME, its output in $work/NAME.out and its exit
# code in $work/NAME.status.
run_stages() {
    local name=$1 status=0
    shift
    mkdir -p "$work/$name"
    (in_stages "$work/$name" "$@") >"$work/$name.out" 2>&1 </dev/null || status=$?
    echo "$status" >"$work/$name.status"
}

run_stages mixed long_note skipping failing skipping_too
out=$work/mixed.out
while IFS= read -r line; do
    [ "${#line}" -le 160 ] || fail "a stage line of ${#line} characters: $line"
done < <(grep -E '^(passed|FAILED) ' "$out")
[ "$(grep -cE '^(passed|FAILED) ' "$out")" = 4 ] || fail "not one line per stage:"$'\n'"$(cat "$out")"
grep -q '^passed  long_note .* \.\.\.$' "$out" || fail "the long note is not cut to the line"
grep -q "the stage's note, whole: checked every word" "$work/mixed/build/test-logs/long_note.log" ||
    fail "the long note is not whole in its stage's log"
grep -qE '^passed  skipping .*out of 9; 3 skipped$' "$out" || fail "the skips are not counted on their line"
grep -q 'A.One\|B.Two\|C.Three' <(grep -E '^(passed|FAILED) ' "$out") && fail "a skipped test named on a stage line"
grep -qx '    read-only files take writes here (as root): skipping 2, skipping_too 1' "$out" ||
    fail "the skips' reasons are not listed once at the end, with their stages:"$'\n'"$(cat "$out")"
grep -qx '    no small disk here: skipping 1' "$out" || fail "a skip's reason is not listed at the end"
while IFS= read -r line; do
    [ "${#line}" -le 160 ] || fail "a line of the skips' list of ${#line} characters: $line"
done < <(sed -n '/^skipped, by reason/,/ stages in /p' "$out")
grep -A1 -xF "    $long_reason:" "$out" | grep -qx '        skipping_too 1' ||
    fail "a long reason's stages are not on a line of their own:"$'\n'"$(cat "$out")"
grep -q '^FAILED  failing ' "$out" || fail "the failed stage is not shown as FAILED"
grep -q '^    what went wrong$' "$out" || fail "the failed stage's output is not shown"
[ "$(tail -1 "$out")" = "verdict over the stages: 75% tests passed, 1 tests failed out of 4" ] ||
    fail "the verdict reads: $(tail -1 "$out")"
[ "$(cat "$work/mixed.status")" != 0 ] || fail "a failed stage leaves the exit code 0"

run_stages clean true long_note
[ "$(tail -1 "$work/clean.out")" = "verdict over the stages: 100% tests passed, 0 tests failed out of 2" ] ||
    fail "the verdict reads: $(tail -1 "$work/clean.out")"
[ "$(cat "$work/clean.status")" = 0 ] || fail "stages that all passed leave the exit code $(cat "$work/clean.status")"
grep -q '^skipped' "$work/clean.out" && fail "a list of skips where nothing skipped"

[ "$failures" = 0 ] || exit 1
echo "stage_lines_test: stage lines within 160 characters, skips counted and listed, the verdict's numbers alone"
