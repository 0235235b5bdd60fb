#!/usr/bin/env bash
# Two builds of one commit give the same bytes: the plug-in and the release package built again,
# from nothing, in a folder of their own are byte for byte those of the Windows build, and the
# plug-in's header checksum is the one its bytes give.
#   check_reproducible.sh WINDOWS_BUILD AGAIN
set -euo pipefail
first=$1
again=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
rm -rf "$again"
if ! { cmake --preset windows -B "$again" -DOFFHAND_WERROR=ON -DBUILD_TESTING=OFF &&
    cmake --build "$again" --target OffHandHolster release_package; } >"$again.log" 2>&1; then
    tail -30 "$again.log" >&2
    echo "check_reproducible: the second build failed" >&2
    exit 1
fi
package=$(cat "$first/package-name.txt")
failed=0
for file in bin/OffHandHolster.asi "$package"; do
    if ! cmp "$first/$file" "$again/$file"; then
        cmp -l "$first/$file" "$again/$file" | head -10 >&2 || true
        echo "check_reproducible: $file differs between two builds (offset, octal bytes above)" >&2
        failed=1
    fi
done
python3 tools/pe_image.py --check-checksum "$first/bin/OffHandHolster.asi" >/dev/null || failed=1
[ "$failed" = 0 ] || exit 1
rm -rf "$again" "$again.log"
echo "check_reproducible: OffHandHolster.asi and $package built twice, byte for byte the same; the header checksum follows from the bytes"
