#!/usr/bin/env bash
# check_release_package.sh against sources whose prompt text or reach changed while the
# package's read-me stayed as it was: each must fail, naming what the read-me lacks.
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
    rm -rf "$work/src" && mkdir -p "$work/src/holster"
    cp "$repo"/src/holster/holster_prompts.h "$repo"/src/holster/holster_controller.h \
        "$work/src/holster/"
    sed -i "$edit" "$work/src/holster/$header"
    cmp -s "$repo/src/holster/$header" "$work/src/holster/$header" &&
        { echo "$name: the edit changed nothing in $header" >&2; failures=$((failures + 1)); return; }
    local output
    if output=$("$here/check_release_package.sh" "$zip" "" "$work" 2>&1); then
        echo "$name: passed, but the read-me is stale" >&2
        failures=$((failures + 1))
    elif ! grep -qF -- "$message" <<<"$output"; then
        echo "$name: failed without '$message': $output" >&2
        failures=$((failures + 1))
    fi
}

expect_failure "another remove prompt" holster_prompts.h \
    's/removePromptText = "Remove Off-Hand"/removePromptText = "Take Off Holster"/' \
    'does not name the prompt "Take Off Holster"'
expect_failure "another retrieve prompt" holster_prompts.h \
    's/retrievePromptText = "Retrieve Off-Hand"/retrievePromptText = "Put On Holster"/' \
    'does not name the prompt "Put On Holster"'
expect_failure "another reach" holster_controller.h \
    's/horseReach = 3.0f;/horseReach = 2.5f;/' \
    "gives the reach as '3 metre(s)', not '2.5 metre(s)'"
[ "$failures" -eq 0 ] || exit 1
echo "check_release_package_test: a stale prompt text or reach in the read-me fails the check"
