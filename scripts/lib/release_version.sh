#!/usr/bin/env bash
# The name of this tree's build: the version in CMakeLists.txt when the top sections of both
# changelogs (CHANGELOG.md for modders, packaging/OffHandHolster-CHANGELOG.txt for players)
# are that version, dated; VERSION-dev while they are the unreleased ones. With --check it
# fails, in one line that names the file to edit, when the version and the changelogs
# disagree, or when the players' read-me names the version being built.
# usage: release_version.sh [--check] [SOURCE_DIR]
set -euo pipefail
check=false
if [ "${1:-}" = --check ]; then
    check=true
    shift
fi
sources=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
modders=CHANGELOG.md
players=packaging/OffHandHolster-CHANGELOG.txt
readme=packaging/OffHandHolster-README.txt
modders_unreleased="Unreleased"
players_unreleased="Not yet released"
recipe="see CONTRIBUTING.md, To release"

fail() {
    echo "release_version: $*" >&2
    exit 1
}

version=$(sed -n '/^project(OffHandHolster/,/)/s/^ *VERSION \([^ ]*\)$/\1/p' \
    "$sources/CMakeLists.txt")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    fail "CMakeLists.txt gives the project no version MAJOR.MINOR.PATCH ('$version')"
# The DLL's numeric version holds each part in 16 bits.
for number in ${version//./ }; do
    [[ $number =~ ^(0|[1-9][0-9]{0,4})$ ]] && [ "$number" -le 65535 ] && continue
    fail "CMakeLists.txt's version $version does not fit the DLL's numeric version" \
        "(each part 0 to 65535, without leading zeros)"
done

# The section headings, newest first: "## HEADING" for modders; for players a line with a line
# of dashes under it (the title has equals signs).
modders_sections() { sed -n 's/^## \(.*\)$/\1/p' "$sources/$modders"; }
players_sections() {
    awk '{ sub(/\r$/, "") }
        /^-+$/ && previous != "" && previous !~ /^- / { print previous } { previous = $0 }' \
        "$sources/$players"
}
# Taken whole, then looked at: a pipe into a reader that stops early (head) ends the writer with
# SIGPIPE, which pipefail takes for a failure.
modders_all=$(modders_sections)
players_all=$(players_sections)
modders_top=${modders_all%%$'\n'*}
players_top=${players_all%%$'\n'*}

dated='^([0-9]+\.[0-9]+\.[0-9]+) \([0-9]{4}-[0-9]{2}-[0-9]{2}\)$'
released=false
if [[ $modders_top =~ $dated ]] && [[ $players_top =~ $dated ]] &&
    [ "$modders_top" = "$players_top" ] && [[ $modders_top == "$version "* ]]; then
    released=true
fi
if ! $check; then
    if $released; then echo "$version"; else echo "$version-dev"; fi
    exit 0
fi

# older_than A B: A comes before B as versions go.
older_than() { [ "$1" != "$2" ] && [ "$(printf '%s\n' "$1" "$2" | sort -V | head -1)" = "$1" ]; }

for side in modders players; do
    file=${!side}
    top=${side}_top unreleased=${side}_unreleased
    [ "${!top}" = "${!unreleased}" ] || [[ ${!top} =~ $dated ]] ||
        fail "$file's top section is '${!top}', neither '${!unreleased}' nor 'VERSION (YYYY-MM-DD)'"
done
if [ "$modders_top" = "$modders_unreleased" ] && [ "$players_top" = "$players_unreleased" ]; then
    # Entries not yet released belong to the next version, never to one already out.
    for side in modders players; do
        file=${!side} all=${side}_all
        newest=$(sed -nE '/^([0-9]+\.[0-9]+\.[0-9]+)( .*)?$/{s//\1/p;q}' <<<"${!all}")
        [ -z "$newest" ] || older_than "$newest" "$version" ||
            fail "CMakeLists.txt's version $version is released already ($file has $newest):" \
                "set the next version there for the unreleased entries ($recipe)"
    done
elif ! $released; then
    fail "the top sections disagree with each other or with CMakeLists.txt's version" \
        "$version: $modders has '$modders_top', $players has '$players_top'" \
        "(a release dates both with the same version and day: $recipe)"
fi
# The package's name says which version a player has; the read-me speaks only of earlier ones.
while read -r named; do
    older_than "$named" "$version" ||
        fail "$readme names version $named, which is not older than the $version being built:" \
            "say it without its number (the package's name carries it)"
done < <(grep -oE '\b[0-9]+\.[0-9]+\.[0-9]+\b' "$sources/$readme" | sort -u)
if $released; then echo "$version"; else echo "$version-dev"; fi
