#!/usr/bin/env bash
# The players' read-me against the plug-in's headers: it names both prompts by the texts that
# src/holster/holster_prompts.h gives them, in double quotes, and gives every distance in
# metres as the reach of src/holster/holster_controller.h (3.0 is "3 metres"). One check for
# the release package's read-me (check_release_package.sh) and for scripts/build, which
# refuses a package whose read-me a changed prompt text or reach left behind. A failure is one
# line that names the file to edit and the recipe.
# usage: check_release_package_readme.sh READ_ME [SOURCE_DIR [NAME]]
#   SOURCE_DIR: the plug-in's sources, by default the tree this script is in; NAME: the
#   read-me's name in the message, by default its file in the sources, which a failure names.
set -euo pipefail
readme=$1
sources=${2:-$(cd "$(dirname "$0")/../.." && pwd)}
source=packaging/OffHandHolster-README.txt  # the file to edit
name=${3:-$source}
prompts=src/holster/holster_prompts.h
controller=src/holster/holster_controller.h
fail() {
    echo "check_release_package: $*" >&2
    exit 1
}
[ -r "$readme" ] || fail "no read-me at $readme"
text=$(tr -d '\r' <"$readme")

for prompt in removePromptText retrievePromptText; do
    said=$(sed -n "s/^inline constexpr const char\* $prompt = \"\(.*\)\";\$/\1/p" \
        "$sources/$prompts")
    [ -n "$said" ] || fail "no $prompt in $sources/$prompts"
    grep -qF "\"$said\"" <<<"$text" ||
        fail "$name does not name the prompt \"$said\" ($prompt in $prompts): edit $source," \
            "see CONTRIBUTING.md, To change a prompt text"
done
reach=$(sed -n 's/^inline constexpr float horseReach = \([0-9.]*\)f;$/\1/p' \
    "$sources/$controller")
[ -n "$reach" ] || fail "no horseReach in $sources/$controller"
reach=$(awk -v r="$reach" 'BEGIN { printf "%g", r }')
distances=$(grep -o '[0-9][0-9.]* metre' <<<"$text" | sort -u || true)
[ "$distances" = "$reach metre" ] ||
    fail "$name gives the reach as '${distances//$'\n'/, }(s)', not '$reach metre(s)'" \
        "(horseReach in $controller): edit $source, see CONTRIBUTING.md, To change the reach"
