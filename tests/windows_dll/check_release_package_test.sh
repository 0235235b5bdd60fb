#!/usr/bin/env bash
# check_release_package.sh against sources whose prompt text, reach or holster set changed while
# the package's read-me stayed as it was: each must fail, naming what the read-me lacks.
# usage: check_release_package_test.sh ZIP
set -euo pipefail
zip=$1
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# CASE: a name, a sed edit of one header, and what the check's message must say.
expect_failure() {
    local name=$1 header=$2 edit=$3 message=$4
    rm -rf "$work/src" && mkdir -p "$work/src/holster" "$work/src/persistence"
    cp "$repo"/src/holster/holster_prompts.h "$repo"/src/holster/holster_controller.h \
        "$repo"/src/holster/component_scan.h "$work/src/holster/"
    cp "$repo"/src/persistence/holster_state_file.h "$work/src/persistence/"
    sed -i "$edit" "$work/src/holster/$header"
    cmp -s "$repo/src/holster/$header" "$work/src/holster/$header" &&
        { echo "$name: the edit changed nothing in $header" >&2; failures=$((failures + 1)); return; }
    local output
    if output=$("$here/check_release_package.sh" "$zip" "" "$work" 2>&1); then
        echo "$name: passed, but the read-me is stale" >&2
        failures=$((failures + 1))
    elif ! grep -qF -- "$message" <<<"$output" || ! grep -qF "CONTRIBUTING.md, To change" <<<"$output"
    then
        echo "$name: failed without '$message' and its recipe: $output" >&2
        failures=$((failures + 1))
    fi
}

# The new values differ from whatever the headers hold now, so that these cases keep working
# after a modder's change of either.
header_value() { sed -n "s/^inline constexpr $2 = \(.*\);\$/\1/p" "$repo/src/holster/$1"; }
for prompt in removePromptText retrievePromptText; do
    said=$(header_value holster_prompts.h "const char\\* $prompt")
    [ -n "$said" ] || { echo "no $prompt in src/holster/holster_prompts.h" >&2; exit 1; }
    new="\"Not ${said//[\"\/&]/} Now\""
    expect_failure "another $prompt" holster_prompts.h \
        "s/^\(inline constexpr const char\* $prompt = \).*;\$/\1$new;/" \
        "does not name the prompt $new"
done
reach=$(header_value holster_controller.h "float horseReach")
[ -n "$reach" ] || { echo "no horseReach in src/holster/holster_controller.h" >&2; exit 1; }
shown=$(awk -v r="${reach%f}" 'BEGIN { printf "%g", r }')
new=$(awk -v r="${reach%f}" 'BEGIN { printf "%g", r + 0.5 }')
expect_failure "another reach" holster_controller.h \
    "s/^\(inline constexpr float horseReach = \).*;\$/\1${new}f;/" \
    "gives the reach as '$shown metre(s)', not '$new metre(s)'"
# A holster more, and one by another name: a name no member has now, so that it is new.
expect_failure "a holster more" component_scan.h \
    's/^\(inline constexpr std::array<const char\*, \)\([0-9]*\)\(> offHandComponentNames = {\)$/\1\2\3\n    "offhand_holster_not_yet_known",/' \
    "does not say 'knows"
expect_failure "a holster renamed" component_scan.h \
    '/offHandComponentNames = {/,/};/{0,/^ *"[^"]*",$/s/^ *"[^"]*",$/    "offhand_holster_not_yet_known",/}' \
    "does not name the holster offhand_holster_not_yet_known"
[ "$failures" -eq 0 ] || exit 1
echo "check_release_package_test: a stale prompt text, reach or holster set in the read-me fails" \
    "the check"
