#!/usr/bin/env bash
# CONTRIBUTING.md's lists of what a changed fact fails, tried: a modder's first change (both
# prompt texts and the reach, in the plug-in's headers, where the lists for a new prompt text
# and a new reach begin) in a copy of this tree's sources, built afresh. Its native tests fail
# only where those lists name a test or a file (and each pin they name fails); after
# scripts/record-default-ride only where the prompt text's and the reach's lists do.
#   changed_facts.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source scripts/lib/modders_change.sh
source scripts/lib/wine_prefix.sh

fail() {
    echo "changed_facts: $*" >&2
    exit 1
}
read_modders_facts || fail "the change cannot be made"

# The copy and its scratch files: in the build folder, on the disk that holds the builds.
work=$root/build/changed-facts
copy=$work/tree
finish() {
    local status=$?
    # The wine server of the copy's prefix, which lingers after its last program.
    [ ! -f "$copy/build/windows/wine/system.reg" ] ||
        WINEPREFIX=$copy/build/windows/wine scripts/wine-run wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
    exit "$status"
}
rm -rf "$work"
mkdir -p "$work/tmp"
trap finish EXIT
trap 'exit 130' INT TERM

# The sources alone: the copy builds all it needs afresh. Its wine prefix is this tree's, its
# big read-only part hard-linked, as the build's other prefixes are.
mkdir -p "$copy"
for entry in "$root"/* "$root"/.[!.]*; do
    case "${entry##*/}" in
        build | dist | .git) ;;
        *) [ ! -e "$entry" ] || cp -r "$entry" "$copy/" ;;
    esac
done
make_modders_change "$copy" || fail "the change could not be made in the copy"
make_wine_prefix "$root/scripts/wine-run" "$root/build/windows/wine" "$copy/build/windows/wine" ||
    fail "no wine prefix for the copy"

# in_copy OUTPUT COMMAND...: run in the copy, as a shell started there would (its own TMPDIR),
# its output in $work/OUTPUT.txt.
in_copy() {
    local output=$work/$1.txt
    shift
    (cd "$copy" && TMPDIR=$work/tmp "$@") >"$output" 2>&1
}
shown() {
    tail -30 "$work/$1.txt" >&2
}

in_copy build sh -c 'cmake --preset native && cmake --build --preset native' ||
    { shown build; fail "the copy's native build failed"; }

# failed_tests JUNIT: each failed test as NAME<TAB>FILE<TAB>..., the files (relative to the
# copy) of the assertions that failed.
failed_tests() {
    python3 "$root/scripts/lib/ctest_results.py" failed-where "$1" "$copy"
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
    local junit=$1 when=$2 name files file token named bad=0 line
    shift 2
    local tokens
    mapfile -t tokens < <(listed "$@")
    [ "${#tokens[@]}" -gt 0 ] || fail "CONTRIBUTING.md names nothing under \"$*\""
    while IFS= read -r line; do
        IFS=$'\t' read -ra files <<<"$line"
        name=${files[0]}
        files=("${files[@]:1}")
        named=0
        for token in "${tokens[@]}"; do
            # shellcheck disable=SC2053  # a listed Suite.* matches as a pattern
            [[ $name == $token ]] && named=1
        done
        if [ "$named" = 0 ] && [ "${#files[@]}" -gt 0 ]; then
            named=1
            for file in "${files[@]}"; do
                printf '%s\n' "${tokens[@]}" | grep -qxF "$file" || named=0
            done
        fi
        if [ "$named" = 0 ]; then
            echo "changed_facts: $when, $name failed${files[*]:+ (in ${files[*]})}, which" \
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
    cut -f2- "$work/changed.failed" | tr '\t' '\n' | grep -qxF "$pin" ||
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

echo "changed_facts: new prompt texts and reach failed $changed tests, each named in" \
    "CONTRIBUTING.md; $recorded after scripts/record-default-ride"
# Below the line that scripts/test takes: which they were (their name, and their files).
echo "failed with the new texts and reach:"
sed 's/^/    /' "$work/changed.failed"
echo "failed after scripts/record-default-ride:"
sed 's/^/    /' "$work/recorded.failed"
