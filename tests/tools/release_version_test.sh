#!/usr/bin/env bash
# The build's name and the release step: scripts/lib/release_version.sh --check passes on this
# tree and on trees that agree (unreleased entries under the next version, built as -dev; a
# release dated in both changelogs), and fails, naming the file, on a tree with unreleased
# entries under a released version, on changelogs that disagree, and on a read-me that names
# the version being built. scripts/release takes a consistent tree to the next consistent one,
# also with the players' changelog in CR LF, and refuses, changing nothing, what it would stamp
# wrongly: a version part the DLL's numeric version cannot hold or with a leading zero, a day
# that does not exist or comes before the last release, a section with nothing in it.
# usage: release_version_test.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
complain() {
    echo "release_version_test: $*" >&2
    failures=$((failures + 1))
}

files=(CMakeLists.txt CHANGELOG.md packaging/OffHandHolster-CHANGELOG.txt
       packaging/OffHandHolster-README.txt scripts/release scripts/lib/release_version.sh)
# fresh: a scratch tree with this tree's release files, in $work/tree.
fresh() {
    rm -rf "$work/tree"
    local file
    for file in "${files[@]}"; do
        mkdir -p "$work/tree/$(dirname "$file")"
        cp -p "$repo/$file" "$work/tree/$file"
    done
}
name() { "$work/tree/scripts/lib/release_version.sh" "$@" "$work/tree" 2>&1; }
# passes CASE NAME: the check passes on the scratch tree, which builds NAME.
passes() {
    local output
    if ! output=$(name --check); then
        complain "$1: the check fails: $output"
    elif [ "$output" != "$2" ] || [ "$(name)" != "$2" ]; then
        complain "$1: builds '$output', not '$2'"
    fi
}
# fails CASE MESSAGE: the check fails on the scratch tree, saying MESSAGE.
fails() {
    local output
    if output=$(name --check); then
        complain "$1: passes, building $output"
    elif ! grep -qF -- "$2" <<<"$output"; then
        complain "$1: fails without '$2': $output"
    fi
}
# The release's files as they stand: their sums, and any file written beside one of them.
tree_state() {
    (cd "$work/tree" && md5sum CMakeLists.txt CHANGELOG.md packaging/OffHandHolster-CHANGELOG.txt &&
        find . -name '*.new')
}
# refused CASE MESSAGE ARGUMENT...: scripts/release ARGUMENT... fails saying MESSAGE, and
# the tree stays as it was.
refused() {
    local case=$1 message=$2 before output
    shift 2
    before=$(tree_state)
    if output=$(cd "$work/tree" && scripts/release "$@" 2>&1); then
        complain "$case: scripts/release $* passes: $output"
    elif ! grep -qF -- "$message" <<<"$output"; then
        complain "$case: scripts/release $* fails without '$message': $output"
    fi
    [ "$(tree_state)" = "$before" ] || complain "$case: scripts/release $* changed the tree"
}
set_version() { sed -i "/^project(OffHandHolster/,/)/s/^\( *VERSION \).*\$/\1$1/" "$work/tree/CMakeLists.txt"; }
top_heading() { sed -n '/^## \(.*\)$/{s//\1/p;q}' "$work/tree/CHANGELOG.md"; }

fresh
version=$(sed -n '/^project(OffHandHolster/,/)/s/^ *VERSION \(.*\)$/\1/p' "$work/tree/CMakeLists.txt")
built=$(name --check) || complain "this tree: the check fails: $built"
released=$(sed -nE 's/^## ([0-9]+\.[0-9]+\.[0-9]+)( .*)?$/\1/p' "$work/tree/CHANGELOG.md" | head -1)
next="$((${version%%.*} + 1)).0.0"

# From this tree's state to an unreleased one, so that the cases hold after a release too.
if [ "$built" = "$version" ]; then
    (cd "$work/tree" && scripts/release --open "$next" >/dev/null) ||
        complain "scripts/release --open $next fails on this released tree"
    released=$version version=$next next="$((${version%%.*} + 1)).0.0"
fi
passes "unreleased entries under the next version" "$version-dev"
snapshot=$work/unreleased
rm -rf "$snapshot" && cp -rp "$work/tree" "$snapshot"
again() { rm -rf "$work/tree" && cp -rp "$snapshot" "$work/tree"; }

set_version "$released"
fails "unreleased entries under the released $released" "version $released is released already"
set_version 65536.0.0
fails "a version past the DLL's 16 bits" "version 65536.0.0 does not fit the DLL's numeric version"

again
sed -i "0,/^## Unreleased\$/s//## $version (2027-01-02)/" "$work/tree/CHANGELOG.md"
fails "only the modders' changelog dated" "the top sections disagree"
sed -i "s/^Not yet released\$/$version (2027-01-03)/; s/^----------------\$/------------------/" \
    "$work/tree/packaging/OffHandHolster-CHANGELOG.txt"
fails "the two changelogs dated on different days" "the top sections disagree"

again
sed -i "0,/^## Unreleased\$/s//## Soon/" "$work/tree/CHANGELOG.md"
fails "a top section neither unreleased nor dated" "CHANGELOG.md's top section is 'Soon'"

again
echo "This is version $version." >>"$work/tree/packaging/OffHandHolster-README.txt"
fails "the read-me names the version being built" "names version $version"

# What scripts/release refuses on an unreleased tree, each time changing nothing.
last_day=$(sed -nE 's/^## [0-9.]+ \(([0-9-]+)\)$/\1/p' "$work/tree/CHANGELOG.md" | head -1)
day_before=$(date -u -d "$last_day - 1 day" +%F)
while IFS='|' read -r case message arguments; do
    read -ra arguments <<<"$arguments"
    again
    refused "$case" "$message" "${arguments[@]}"
done <<CASES
a part past the DLL's 16 bits|70000 does not fit the DLL's version|70000.0.0 2027-01-02
a part of twenty digits|does not fit the DLL's version|99999999999999999999.0.0 2027-01-02
the minor part just past 65535|65536 does not fit|1.65536.0 2027-01-02
a leading zero|without leading zeros|01.2.0 2027-01-02
a leading zero last|without leading zeros|${version%.*}.00 2027-01-02
no such month|'2026-13-45' is no day|$version 2026-13-45
no such day|'2027-02-30' is no day|$version 2027-02-30
a two-digit year|is no day|$version 27-01-02
the day before the last release|$day_before is before $last_day|$version $day_before
the next version opened past the DLL's 16 bits|does not fit the DLL's version|--open 65536.0.0
CASES
# Each changelog's unreleased section emptied, the other's kept: the build's name holds, the
# release is refused.
for side in modders players; do
    again
    file=$work/tree/CHANGELOG.md top='## Unreleased'
    [ "$side" = modders ] || file=$work/tree/packaging/OffHandHolster-CHANGELOG.txt top='Not yet released'
    awk -v top="$top" '$0 == top { inside = 1; print; next }
        inside && (/^## / || /^[0-9]+\.[0-9]+\.[0-9]+ /) { inside = 0 }
        !inside || /^-+$/ { print }' "$file" >"$work/emptied"
    cp "$work/emptied" "$file"
    passes "the $side' unreleased section emptied" "$version-dev"
    refused "the $side' unreleased section empty" "is empty: nothing to release" "$version" 2027-01-02
done

# The players' changelog in CR LF, as an editor on Windows may leave it: dated as in LF, and
# every line keeps its CR.
all_cr_lf() {
    local file=$work/tree/packaging/OffHandHolster-CHANGELOG.txt
    [ "$(grep -c $'\r$' "$file")" = "$(wc -l <"$file")" ] || complain "$1: a line without CR"
}
again
sed -i 's/$/\r/' "$work/tree/packaging/OffHandHolster-CHANGELOG.txt"
passes "the players' changelog in CR LF" "$version-dev"
(cd "$work/tree" && scripts/release "$version" 2027-01-02 >/dev/null) ||
    complain "scripts/release $version fails with the players' changelog in CR LF"
passes "released with the players' changelog in CR LF" "$version"
all_cr_lf "released"
(cd "$work/tree" && scripts/release --open "$next" >/dev/null) ||
    complain "scripts/release --open $next fails with the players' changelog in CR LF"
passes "opened again with the players' changelog in CR LF" "$next-dev"
all_cr_lf "opened again"

# Changelogs of many releases, far longer than a pipe holds: each is read whole or stopped in
# by its reader, never cut by a reader down a pipe (SIGPIPE under pipefail, which said the
# unreleased section was empty).
again
for i in $(seq 20000); do
    printf '## 0.0.%s (2020-01-01)\n\n- An older change.\n\n' "$i" >&3
    printf '0.0.%s (2020-01-01)\n------------------\n\n- An older change.\n\n' "$i" >&4
done 3>>"$work/tree/CHANGELOG.md" 4>>"$work/tree/packaging/OffHandHolster-CHANGELOG.txt"
passes "changelogs of twenty thousand releases" "$version-dev"
(cd "$work/tree" && scripts/release "$version" 2027-01-02 >/dev/null) ||
    complain "scripts/release $version fails with changelogs of twenty thousand releases"
passes "released with changelogs of twenty thousand releases" "$version"
[ "$(top_heading)" = "$version (2027-01-02)" ] || complain "the long changelog's top is '$(top_heading)'"

again
(cd "$work/tree" && scripts/release "$version" 2027-01-02 >/dev/null) ||
    complain "scripts/release $version fails on an unreleased tree"
passes "released by scripts/release" "$version"
[ "$(top_heading)" = "$version (2027-01-02)" ] || complain "the modders' top section is '$(top_heading)'"
grep -qxF -e "$version (2027-01-02)" "$work/tree/packaging/OffHandHolster-CHANGELOG.txt" ||
    complain "the players' changelog has no section '$version (2027-01-02)'"
grep -xF -A1 "$version (2027-01-02)" "$work/tree/packaging/OffHandHolster-CHANGELOG.txt" |
    grep -qx -- '-\{18\}' || complain "the players' section heading is not underlined to its length"
released_tree=$work/released
rm -rf "$released_tree" && cp -rp "$work/tree" "$released_tree"

sed -i '0,/^## /s//## Unreleased\n\n- Another change.\n\n## /' "$work/tree/CHANGELOG.md"
fails "an entry after the release, the version unchanged" "the top sections disagree"
if (cd "$work/tree" && scripts/release "$version" 2027-01-05 >/dev/null 2>&1); then
    complain "scripts/release released an inconsistent tree"
fi

rm -rf "$work/tree" && cp -rp "$released_tree" "$work/tree"
if (cd "$work/tree" && scripts/release "$version" 2027-01-05 >/dev/null 2>&1); then
    complain "scripts/release released $version twice"
fi
if (cd "$work/tree" && scripts/release --open "$released" >/dev/null 2>&1); then
    complain "scripts/release --open took the older $released"
fi
(cd "$work/tree" && scripts/release --open "$next" >/dev/null) ||
    complain "scripts/release --open $next fails after the release"
passes "opened again by scripts/release --open" "$next-dev"
[ "$(top_heading)" = "Unreleased" ] || complain "after --open, the modders' top section is '$(top_heading)'"
refused "the version just opened, with nothing in it" "is empty: nothing to release" \
    "$next" 2027-01-06

[ "$failures" -eq 0 ] || exit 1
echo "release_version_test: the build's name follows the changelogs; a disagreeing tree fails"
