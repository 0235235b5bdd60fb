#!/usr/bin/env bash
# A modder's first change, made in a copy of this built tree (cp -r, build/ included), as
# CONTRIBUTING.md's lists for a new prompt text and a new reach begin: the plug-in's headers.
# The copy builds afresh and plays the default ride with its new text, as the real DLL under
# wine and linked natively; its native tests fail only where those lists name a test or a file
# (and each pin they name fails); after scripts/record-default-ride only where the prompt
# text's and the reach's lists do. Nothing in this tree changes meanwhile: its files are
# compared, byte for byte, before and after.
#   copied_tree.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

fail() {
    echo "copied_tree: $*" >&2
    exit 1
}

# The texts and the reach as the plug-in's headers hold them now, and new ones unlike them.
header_value() {
    sed -n "s/^inline constexpr $2 = \(.*\);\$/\1/p" "$root/src/holster/$1"
}
old_remove_text=$(header_value holster_prompts.h 'const char\* removePromptText')
old_retrieve_text=$(header_value holster_prompts.h 'const char\* retrievePromptText')
old_reach=$(header_value holster_controller.h 'float horseReach')
[ -n "$old_remove_text" ] || fail "src/holster/holster_prompts.h holds no removePromptText"
[ -n "$old_retrieve_text" ] || fail "src/holster/holster_prompts.h holds no retrievePromptText"
[ -n "$old_reach" ] || fail "src/holster/holster_controller.h holds no horseReach"
old_remove_text=${old_remove_text//\"/} old_retrieve_text=${old_retrieve_text//\"/}
new_remove_text="Take Off Holster"
new_retrieve_text="Put Holster Back"
[ "$old_remove_text" != "$new_remove_text" ] || new_remove_text="Take Off The Holster"
[ "$old_retrieve_text" != "$new_retrieve_text" ] || new_retrieve_text="Put The Holster Back"
new_reach=$(awk -v r="${old_reach%f}" 'BEGIN { printf "%.1f", r + 1.5 }')f

# The copy and its scratch files: in the build folder, on the disk that holds the builds.
work=$root/build/copied-tree

# Every file of this tree with its checksum, and every folder and link, in name order; not
# .git, the copy, nor what scripts/test itself writes while this runs (its logs and temporary
# files).
checksums() {
    local excluded=(-path ./.git -o -path ./build/copied-tree -o -path ./build/test-logs
                    -o -path ./build/test-temp)
    {
        find . \( "${excluded[@]}" \) -prune -o \
            \( -type l -printf 'link %p -> %l\n' -o -type d -printf 'folder %p\n' \)
        find . \( "${excluded[@]}" \) -prune -o -type f -print0 |
            xargs -0 -r -P 8 -n 100 sha256sum | sed -E 's/^([0-9a-f]+)  (.*)$/file \2 \1/'
    } | LC_ALL=C sort
}

# The wine servers of this tree's prefixes write their registry as they end, a few seconds after
# their last program: the checksums wait for them (a server works in its prefix's folder).
wait_for_wine_servers() {
    local here pid waited=0
    here=$(cd "$root" && pwd -P)
    for pid in $(pgrep wineserver || true); do
        while [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) == "$here"/* ]]; do
            [ "$waited" -lt 600 ] || fail "a wine server of this tree ($pid) does not end"
            sleep 0.1
            waited=$((waited + 1))
        done
    done
}

# unchanged: this tree's files as they were before the copy; also when a step failed first.
unchanged() {
    wait_for_wine_servers
    checksums >"$work/after.txt"
    cmp -s "$work/before.txt" "$work/after.txt" && return
    diff "$work/before.txt" "$work/after.txt" | head -20 >&2
    echo "copied_tree: this tree's files changed while the copy was built and tested (above:" \
        "< before, > after)" >&2
    return 1
}
finish() {
    local status=$?
    wait  # a step left running beside one that failed
    if [ "$status" != 130 ] && [ -f "$work/before.txt" ] && [ ! -f "$work/after.txt" ]; then
        unchanged || status=1
    fi
    rm -rf "$work"
    exit "$status"
}

rm -rf "$work"
mkdir -p "$work/tmp"
trap finish EXIT
trap 'exit 130' INT TERM
wait_for_wine_servers
checksums >"$work/before.txt"
# The tree as cp -r copies it, build/ included; not the copy itself, nor scripts/test's
# scratch files.
copy=$work/tree
mkdir -p "$copy/build"
for entry in "$root"/* "$root"/.[!.]*; do
    [ ! -e "$entry" ] || [ "$entry" = "$root/build" ] || cp -r "$entry" "$copy/"
done
for entry in "$root"/build/*; do
    case "${entry##*/}" in
        copied-tree | test-temp) ;;
        *) cp -r "$entry" "$copy/build/" ;;
    esac
done

# in_copy OUTPUT COMMAND...: run in the copy, as a shell started there would (its own
# TMPDIR), its output in $work/OUTPUT.txt.
in_copy() {
    local output=$work/$1.txt
    shift
    (cd "$copy" && TMPDIR=$work/tmp "$@") >"$output" 2>&1
}
shown() {
    tail -30 "$work/$1.txt" >&2
}

# replace FILE OLD NEW: OLD must stand in FILE once.
replace() {
    local file=$copy/$1
    [ "$(grep -cF -- "$2" "$file")" = 1 ] ||
        fail "$1 no longer holds $2 once; the change is made there"
    python3 -c 'import sys; path, old, new = sys.argv[1:]
text = open(path).read()
open(path, "w").write(text.replace(old, new))' "$file" "$2" "$3"
}
replace src/holster/holster_prompts.h "\"$old_remove_text\"" "\"$new_remove_text\""
replace src/holster/holster_prompts.h "\"$old_retrieve_text\"" "\"$new_retrieve_text\""
replace src/holster/holster_controller.h "horseReach = $old_reach" "horseReach = $new_reach"

# The runner, natively first: it finds the copied build folders and makes its own.
in_copy native scripts/offhand-sim --native scenarios/default-ride.txt ||
    { shown native; fail "scripts/offhand-sim --native failed in the copy"; }
grep -q 'was made for .*removing it' "$work/native.txt" ||
    { shown native; fail "scripts/offhand-sim in the copy did not make its own build folders"; }
grep -v 'was made for .*removing it' "$work/native.txt" >"$work/native-timeline.txt"
for text in "$new_remove_text" "$new_retrieve_text"; do
    grep -q "\"$text\" completed" "$work/native-timeline.txt" ||
        { shown native; fail "the copy's plug-in never completed \"$text\""; }
done
! grep -qF -e "\"$old_remove_text\"" -e "\"$old_retrieve_text\"" "$work/native-timeline.txt" ||
    { shown native; fail "the copy's plug-in still shows the old texts"; }
# Then side by side: the real DLL under wine, built afresh with its wine prefix, and the rest of
# the native build for the tests. The DLL gives the same timeline.
in_copy dll scripts/offhand-sim scenarios/default-ride.txt &
dll=$!
if ! in_copy build cmake --build --preset native; then
    shown build
    fail "the copy's native build failed"
fi
wait "$dll" || { shown dll; fail "scripts/offhand-sim failed in the copy"; }
tr -d '\r' <"$work/dll.txt" | diff "$work/native-timeline.txt" - >&2 ||
    fail "the copy's DLL gives another timeline than its native build (< native, > DLL)"

# failed_tests JUNIT: each failed test as NAME<TAB>FILES, the files (relative to the copy) of
# the assertions that failed.
failed_tests() {
    python3 "$root/scripts/lib/ctest_summary.py" "$1" --failed-where "$copy"
}

# listed SECTION...: the names and paths that CONTRIBUTING.md's "### SECTION" parts give in
# backquotes, one a line.
listed() {
    local section
    for section in "$@"; do
        awk -v head="### $section" '$0 == head {inside = 1; next} /^#/ {inside = 0} inside' \
            "$copy/CONTRIBUTING.md" | tr '\n' ' ' | grep -o "\`[^\`]*\`" | tr -d '`'
    done | sort -u
}

# check_failures JUNIT WHEN SECTION...: every failed test is named in those parts, by its name
# (a name or a Suite.* there) or by the files where its assertions failed.
check_failures() {
    local junit=$1 when=$2 name files file token named bad=0
    shift 2
    local tokens
    mapfile -t tokens < <(listed "$@")
    [ "${#tokens[@]}" -gt 0 ] || fail "CONTRIBUTING.md names nothing under \"$*\""
    while IFS=$'\t' read -r name files; do
        named=0
        for token in "${tokens[@]}"; do
            # shellcheck disable=SC2053  # a listed Suite.* matches as a pattern
            [[ $name == $token ]] && named=1
        done
        if [ "$named" = 0 ] && [ -n "$files" ]; then
            named=1
            for file in $files; do
                printf '%s\n' "${tokens[@]}" | grep -qxF "$file" || named=0
            done
        fi
        if [ "$named" = 0 ]; then
            echo "copied_tree: $when, $name failed${files:+ (in $files)}, which" \
                "CONTRIBUTING.md's lists do not name ($(printf '"%s", ' "$@" | sed 's/, $//'))" >&2
            bad=1
        fi
    done < <(failed_tests "$junit")
    [ "$bad" = 0 ] || exit 1
}

# The copy's native tests.
run_tests() {
    rm -f "$work/$1.xml"
    in_copy "$1" ctest --preset native -j "$(nproc)" --output-junit "$work/$1.xml" || true
    [ -s "$work/$1.xml" ] || { shown "$1"; fail "ctest wrote no results in the copy"; }
    failed_tests "$work/$1.xml" >"$work/$1.failed"
}
run_tests changed
check_failures "$work/changed.xml" "with the new texts and reach" \
    "a prompt text" "the reach" "what the plug-in does on the default ride"
# Each pin that the lists name fails.
for section in "a prompt text" "the reach"; do
    pin=$(awk -v head="### $section" '$0 == head {inside = 1; next} /^#/ {inside = 0}
        inside && /The pin/' "$copy/CONTRIBUTING.md" | grep -o "\`[^\`]*\`" | head -1 | tr -d '`')
    [ -n "$pin" ] || fail "CONTRIBUTING.md's \"$section\" names no pin"
    cut -f2 "$work/changed.failed" | tr ' ' '\n' | grep -qxF "$pin" ||
        fail "with the new texts and reach, no test in the pin $pin failed"
done
changed=$(wc -l <"$work/changed.failed")

# Recorded again as CONTRIBUTING.md says: what still fails is named for a prompt text or reach.
in_copy record scripts/record-default-ride ||
    { shown record; fail "scripts/record-default-ride failed in the copy"; }
grep -qF "\"$new_remove_text\"" "$copy/tests/tools/default-ride-recording.txt" ||
    fail "scripts/record-default-ride left the old recording in the copy"
run_tests recorded
check_failures "$work/recorded.xml" "recorded again" "a prompt text" "the reach"
recorded=$(wc -l <"$work/recorded.failed")

unchanged || exit 1
echo "copied_tree: a cp -r copy with new prompt texts and reach built afresh and played them" \
    "(DLL and native alike); $changed tests failed, each where CONTRIBUTING.md names it," \
    "$recorded after scripts/record-default-ride; this tree's" \
    "$(grep -c '^file' "$work/before.txt") files byte for byte as before"
