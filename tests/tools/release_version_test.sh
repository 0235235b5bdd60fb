#!/usr/bin/env bash
# The build's name and the release step: scripts/lib/release_version.sh --check passes on this
# tree and on trees that agree (unreleased entries under the next version, built as -dev; a
# release dated in both changelogs), and fails, naming the file, on a tree with unreleased
# entries under a released version, on changelogs that disagree, and on a read-me that names
# the version being built. scripts/release takes a consistent tree to the next consistent one.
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
set_version() { sed -i "/^project(OffHandHolster/,/)/s/^\( *VERSION \).*\$/\1$1/" "$work/tree/CMakeLists.txt"; }
top_heading() { sed -n 's/^## \(.*\)$/\1/p' "$work/tree/CHANGELOG.md" | head -1; }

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

[ "$failures" -eq 0 ] || exit 1
echo "release_version_test: the build's name follows the changelogs; a disagreeing tree fails"
