#!/usr/bin/env bash
# The release package as players unpack it into the game folder: exactly what the build lists
# in package-contents.txt (kind, name in the zip, source; written beside the zip), the text
# files the repository's bytes with Windows line ends, no file that another mod may ship too,
# and a read-me, changelog and licence that a player can find and read.
# usage: check_release_package.sh ZIP [PACKAGE_CONTENTS]
set -euo pipefail
zip=$1
contents=${2:-$(dirname "$zip")/package-contents.txt}
fail() {
    echo "check_release_package: $*" >&2
    exit 1
}
member() { unzip -p "$zip" "$1"; }

listing=$(unzip -Z1 "$zip" | sort)

expected=()
while IFS=$'\t' read -r kind name source; do
    case $kind in
        folder)
            expected+=("$name/")
            if grep -q "^$name/." <<<"$listing"; then
                fail "$name/ is not empty: $(grep "^$name/." <<<"$listing" | tr '\n' ' ')"
            fi
            ;;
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
# another mod's (README.txt) or the player's own (a state file in Tandrel).
while read -r path; do
    [[ $path == */ || $path == *OffHandHolster* ]] || fail "$path does not carry the plug-in's name"
done <<<"$listing"
grep -qx "OffHandHolster.asi" <<<"$listing" || fail "no OffHandHolster.asi at the top"
grep -qx "Tandrel/" <<<"$listing" || fail "no Tandrel folder at the top"

readme=OffHandHolster-README.txt
grep -qx "$readme" <<<"$listing" || fail "no $readme"
grep -q "Remove Off-Hand" <<<"$(member "$readme")" || fail "$readme lacks its text"
# Every file the read-me sends the player to is in the package (at the top or in a folder).
while read -r named; do
    grep -q "\(^\|/\)$named\$" <<<"$listing" || fail "$readme names $named, which is not in the package"
done < <(grep -o 'OffHandHolster[A-Za-z0-9_-]*\.[a-z]*' <<<"$(member "$readme")" | sort -u)
grep -q "OffHandHolster-LICENSE.txt" <<<"$(member "$readme")" || fail "$readme names no licence"
grep -q "MIT License" <<<"$(member OffHandHolster-LICENSE.txt)" || fail "the licence is not MIT"
version=$(basename "$zip" | sed -n 's/^OffHandHolster-\(.*\)-win64\.zip$/\1/p')
newest=$(grep -m1 -o '^[0-9][0-9.]*' <<<"$(member OffHandHolster-CHANGELOG.txt)" || true)
[ "$newest" = "$version" ] || fail "the changelog's newest version is '$newest', not $version"
# Players open these in Notepad: plain text, no Markdown.
while IFS=$'\t' read -r kind name source; do
    [ "$kind" = text ] || continue
    if markup=$(grep -n -m3 -e '`' -e '\*\*' -e '^#' <<<"$(member "$name")"); then
        fail "$name is not plain text: $(tr -d '\r' <<<"$markup" | tr '\n' ' ')"
    fi
done <"$contents"
echo "check_release_package: $(basename "$zip") holds exactly: ${listing//$'\n'/ }"
