#!/usr/bin/env bash
# The players' read-me against the plug-in's headers: it names both prompts by the texts that
# src/holster/holster_prompts.h gives them, in double quotes, gives every distance in metres as
# the reach of src/holster/holster_controller.h (3.0 is "3 metres"), and tells the holster set
# of src/holster/component_scan.h: how many, by name and by number, in words, and each name
# (whole, or a common stem "followed by" the ends). One check for the release package's read-me
# (check_release_package.sh) and for scripts/build, which refuses a package whose read-me a
# changed prompt text, reach or holster left behind. A failure is one line that names the file
# to edit and the recipe.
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
scan=src/holster/component_scan.h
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

# The holster set: the names between the braces of offHandComponentNames, the hashes' count.
names=$(sed -n '/offHandComponentNames = {/,/};/s/^ *"\([^"]*\)",$/\1/p' "$sources/$scan")
hashes=$(sed -n '/offHandComponentHashes = {/,/};/p' "$sources/$scan" | grep -o 'Hash{' | wc -l)
[ -n "$names" ] || fail "no offHandComponentNames in $sources/$scan"
named=$(wc -l <<<"$names")
# in_words N: 1 to 99 as the read-me writes them ("twenty-one").
in_words() {
    awk -v n="$1" 'BEGIN {
        split("one two three four five six seven eight nine ten eleven twelve thirteen " \
              "fourteen fifteen sixteen seventeen eighteen nineteen", small, " ")
        split("x twenty thirty forty fifty sixty seventy eighty ninety", tens, " ")
        if (n < 20) print small[n]
        else print tens[int(n / 10)] (n % 10 ? "-" small[n % 10] : "")
    }'
}
prose=$(tr -s ' \n' '  ' <<<"$text")
set_recipe="(offHandComponentNames and offHandComponentHashes in $scan): edit $source, see \
CONTRIBUTING.md, To change a holster"
for said in "knows $(in_words $((named + hashes))) off-hand holsters: $(in_words "$named") by the" \
    "and $(in_words "$hashes") more that the game names only by a number"; do
    grep -qF -- "$said" <<<"$prose" || fail "$name does not say '$said' $set_recipe"
done
while read -r holster; do
    stem=${holster%_*}_ end=${holster##*_}
    grep -qwF -- "$holster" <<<"$prose" ||
        grep -qE -- "$stem followed by ([a-z]+, )*([a-z]+ or )?$end\b" <<<"$prose" ||
        fail "$name does not name the holster $holster $set_recipe"
done <<<"$names"
