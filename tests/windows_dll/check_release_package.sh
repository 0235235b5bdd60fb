#!/usr/bin/env bash
# The release package as players unpack it into the game folder: exactly what the build lists
# in package-contents.txt (kind, name in the zip, source; written beside the zip), the text
# files the repository's bytes with Windows line ends, no file or folder that another mod may
# ship too, no empty folder, a Tandrel that an update unpacks over the player's state file
# without touching it, and a read-me, changelog and licence that a player can find and read,
# the read-me naming the prompts, the reach and the holster set that the plug-in's sources
# (SOURCE_DIR, by default the tree this script is in) have (check_release_package_readme.sh),
# the changelog's newest section the zip's version.
# usage: check_release_package.sh ZIP [PACKAGE_CONTENTS [SOURCE_DIR]]
set -euo pipefail
zip=$1
contents=${2:-$(dirname "$zip")/package-contents.txt}
sources=${3:-$(cd "$(dirname "$0")/../.." && pwd)}
fail() {
    echo "check_release_package: $*" >&2
    exit 1
}
member() { unzip -p "$zip" "$1"; }
# The plug-in's own folder and its state file, as the plug-in's header names them.
state_header=src/persistence/holster_state_file.h
state_value() {
    sed -n "s/^inline constexpr const char\* $1 = \"\(.*\)\";\$/\1/p" "$sources/$state_header"
}
folder=$(state_value holsterStateFolder)
state_file=$(state_value holsterStatePath)
[ -n "$folder" ] || fail "no holsterStateFolder in $sources/$state_header"
[ -n "$state_file" ] || fail "no holsterStatePath in $sources/$state_header"

listing=$(unzip -Z1 "$zip" | sort)

expected=()
while IFS=$'\t' read -r kind name source; do
    case $kind in
        text)
            expected+=("$name")
            cmp <(member "$name") <(sed 's/$/\r/' "$source") >&2 ||
                fail "$name is not $source with CRLF line ends"
            ;;
        file)
            expected+=("$name")
            cmp <(member "$name") "$source" >&2 || fail "$name is not $source"
            ;;
        *) fail "$contents: unknown kind '$kind'" ;;
    esac
    parent=$name
    while [[ $parent == */* ]]; do
        parent=${parent%/*}
        expected+=("$parent/")
    done
done <"$contents"
[ "${#expected[@]}" -gt 0 ] || fail "$contents lists nothing"
if [ "$listing" != "$(printf '%s\n' "${expected[@]}" | sort -u)" ]; then
    diff <(printf '%s\n' "${expected[@]}" | sort -u) <(echo "$listing") >&2 || true
    fail "$zip does not hold what $contents lists (< listed, > in the zip)"
fi

# Unpacked into the game folder, a file without the plug-in's name in its path may overwrite
# another mod's (README.txt) or the player's own (a state file in Tandrel); a folder without it
# may be another mod's, which an uninstall must not touch. Tandrel's name is the state file's.
while read -r path; do
    [[ $path == */ || $path == *OffHandHolster* ]] || fail "$path does not carry the plug-in's name"
    [[ $path != */ || $path == "$folder/" || ${path%/} == *OffHandHolster* ]] ||
        fail "the folder $path does not carry the plug-in's name"
done <<<"$listing"
grep -qx "OffHandHolster.asi" <<<"$listing" || fail "no OffHandHolster.asi at the top"
# Tools that skip empty folders would drop Tandrel: it holds the plug-in's note.
grep -q "^$folder/OffHandHolster.*\.txt$" <<<"$listing" || fail "no note of the plug-in in $folder"

# An update unpacks over the game folder: the player's state file stays as it was.
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
mkdir "$game/$folder"
printf '2779093147 0 0' >"$game/$state_file"
unzip -q -o "$zip" -d "$game"
[ "$(cat "$game/$state_file")" = "2779093147 0 0" ] ||
    fail "unpacked over a game folder, the package changes $state_file"

readme=OffHandHolster-README.txt
grep -qx "$readme" <<<"$listing" || fail "no $readme"
# The prompts and the reach as the plug-in's headers have them: the one check that
# scripts/build makes too.
"$(dirname "$0")/check_release_package_readme.sh" "$game/$readme" "$sources" "the package's $readme"
# Every file the read-me sends the player to is in the package (at the top or in a folder).
while read -r named; do
    grep -q "\(^\|/\)$named\$" <<<"$listing" || fail "$readme names $named, which is not in the package"
done < <(grep -o 'OffHandHolster[A-Za-z0-9_-]*\.[a-z]*' <<<"$(member "$readme")" | sort -u)
grep -q "OffHandHolster-LICENSE.txt" <<<"$(member "$readme")" || fail "$readme names no licence"
grep -q "MIT License" <<<"$(member OffHandHolster-LICENSE.txt)" || fail "the licence is not MIT"
# The changelog's top section is the package's version, or "Not yet released" for a build
# between releases (VERSION-dev). The whole changelog is read: an awk that left at the heading
# would let tr's next write end in a broken pipe, which pipefail makes this check's failure.
version=$(basename "$zip" | sed -n 's/^OffHandHolster-\(.*\)-win64\.zip$/\1/p')
top=$(member OffHandHolster-CHANGELOG.txt | tr -d '\r' |
    awk '!found && /^-+$/ && previous != "" && previous !~ /^- / { print previous; found = 1 }
         { previous = $0 }')
if [[ $version == *-dev ]]; then
    [ "$top" = "Not yet released" ] ||
        fail "the changelog's top section is '$top', not 'Not yet released' for $version"
else
    [[ $top == "$version ("* ]] || fail "the changelog's top section is '$top', not $version"
fi
# Players open these in Notepad: plain text, no Markdown.
while IFS=$'\t' read -r kind name source; do
    [ "$kind" = text ] || continue
    if markup=$(grep -n -m3 -e '`' -e '\*\*' -e '^#' <<<"$(member "$name")"); then
        fail "$name is not plain text: $(tr -d '\r' <<<"$markup" | tr '\n' ' ')"
    fi
done <"$contents"
echo "check_release_package: $(basename "$zip") holds exactly: ${listing//$'\n'/ }"
