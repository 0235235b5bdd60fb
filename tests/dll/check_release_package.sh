#!/usr/bin/env bash
# The release package holds exactly the plug-in, an empty Tandrel folder and the read-me.
set -euo pipefail
zip=$1
listing=$(unzip -Z1 "$zip" | sort)
expected=$(printf '%s\n' OffHandHolster.asi README.txt Tandrel/ | sort)
if [ "$listing" != "$expected" ]; then
    echo "check_release_package: $zip holds:" >&2
    echo "$listing" >&2
    exit 1
fi
unzip -p "$zip" README.txt | grep -q "Remove Off-Hand" || { echo "read-me lacks its text" >&2; exit 1; }
echo "check_release_package: $(basename "$zip") holds exactly: $(echo $listing)"
