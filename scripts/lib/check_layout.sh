#!/usr/bin/env bash
# The layout as the README draws it: every folder that git tracks, two levels deep, has its row
# in the README's layout table, and the recorder stays a room of its own (nothing outside
# src/recorder/ in src/ includes it, and the plain DLL's source list names none of it), and no
# include in src/ runs up the levels.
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
# Includes run downwards: platform, host, persistence, holster (the recorder beside it), then the
# DLL's entry at the top of src/.
level() {
    case $1 in
    src/platform/*) echo 0 ;; src/host/*) echo 1 ;; src/persistence/*) echo 2 ;;
    src/holster/* | src/recorder/*) echo 3 ;; *) echo 4 ;;
    esac
}
while IFS=: read -r file _ included; do
    included=${included#*\"}
    if [ "$(level "$included")" -gt "$(level "$file")" ]; then
        echo "check_layout: $file includes ${included%\"}, a level above it"
        status=1
    fi
done < <(git grep -n '#include "src/' -- src)
core=$(sed -n '/^set(OFFHAND_CORE_SOURCES/,/)/p; /^    set(OFFHAND_FILE_ACCESS_SOURCES/,/)/p' CMakeLists.txt)
if grep -q 'src/recorder/' <<<"$core"; then
    echo "check_layout: the plain DLL's sources (CMakeLists.txt) name src/recorder/"
    status=1
fi
[ "$status" = 0 ] && echo "check_layout: every folder in README.md's layout table; the recorder apart"
exit "$status"
