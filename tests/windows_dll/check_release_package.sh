#!/usr/bin/env bash
# The release package holds exactly the plug-in, an empty Tandrel folder, the read-me, the
# changelog of this version and the licence.
set -euo pipefail
zip=$1
listing=$(unzip -Z1 "$zip" | sort)
expected=$(printf '%s\n' OffHandHolster.asi README.txt CHANGELOG.txt LICENSE.txt Tandrel/ | sort)
if [ "$listing" != "$expected" ]; then
    echo "check_release_package: $zip holds:" >&2
    echo "$listing" >&2
    exit 1
fi
grep -q "Remove Off-Hand" <<<"$(unzip -p "$zip" README.txt)" || { echo "read-me lacks its text" >&2; exit 1; }
grep -q "LICENSE.txt" <<<"$(unzip -p "$zip" README.txt)" || { echo "read-me names no licence" >&2; exit 1; }
grep -q "MIT License" <<<"$(unzip -p "$zip" LICENSE.txt)" || { echo "the licence is not MIT" >&2; exit 1; }
version=$(basename "$zip" | sed -n 's/^OffHandHolster-\(.*\)-win64\.zip$/\1/p')
grep -q "^## $version" <<<"$(unzip -p "$zip" CHANGELOG.txt)" ||
    { echo "the changelog has no section for $version" >&2; exit 1; }
echo "check_release_package: $(basename "$zip") holds exactly: $(echo $listing)"
