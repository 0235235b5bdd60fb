#!/usr/bin/env bash
# The layout as the README draws it: every folder that git tracks, two levels deep, has its row
# in the README's layout table, and the recorder stays a room of its own (nothing outside
# src/recorder/ in src/ includes it, and the plain DLL's source list names none of it).
#   check_layout.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

status=0
table=$(awk '/^#+ / { inside = ($0 ~ /^#+ Layout$/) } inside' README.md | grep '^| `')
while read -r folder; do
    grep -qF "\`$folder\`" <<<"$table" ||
        { echo "check_layout: README.md's layout table has no row for $folder"; status=1; }
done < <(git ls-files | awk -F/ 'NF > 2 {print $1 "/" $2 "/"} NF == 2 {print $1 "/"}' | sort -u)

if includes=$(git grep -n '#include "src/recorder/' -- src ':!src/recorder'); then
    echo "check_layout: the plug-in's own code includes the recorder:"
    echo "$includes"
    status=1
fi
core=$(sed -n '/^set(OFFHAND_CORE_SOURCES/,/)/p; /^    set(OFFHAND_FILE_ACCESS_SOURCES/,/)/p' CMakeLists.txt)
if grep -q 'src/recorder/' <<<"$core"; then
    echo "check_layout: the plain DLL's sources (CMakeLists.txt) name src/recorder/"
    status=1
fi
[ "$status" = 0 ] && echo "check_layout: every folder in README.md's layout table; the recorder apart"
exit "$status"
