#!/usr/bin/env bash
# Runs test cases with their game folders on a small disk of their own (a tmpfs of SIZE, 64 KiB
# unless given, in a mount namespace, so nothing outside it fills up), which the cases fill.
# Takes native programs and Windows programs (run under wine, in a prefix of their own whose
# temporary folder is that disk). The program's output and exit code are the run's; ctest fails
# the run when a case skipped or none was selected (tests/CMakeLists.txt).
#   run_on_full_disk.sh PROGRAM GTEST_FILTER [SIZE]
set -euo pipefail
program=$1
filter=$2
size=${3:-64k}
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${OFFHAND_IN_MOUNT_NAMESPACE:-}" ]; then
    namespace=(unshare --mount --propagation private)
    [ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount --propagation private)
    exec "${namespace[@]}" env OFFHAND_IN_MOUNT_NAMESPACE=1 "$0" "$@"
fi

work=$(mktemp -d)
finish() {
    umount "$work/disk" "${temp:-}" 2>/dev/null || true
    rm -rf "$work"
    [ -z "${WINEPREFIX:-}" ] || "$here/../wine-run" wineserver -k >/dev/null 2>&1 || true
}
trap finish EXIT
trap 'exit 130' INT TERM
mkdir "$work/disk"
case "$program" in
    *.exe)
        # A prefix of the program's own, made once per build folder, and a wine server of its
        # own started inside this namespace, where the small disk is seen.
        export WINEPREFIX
        build=$(cd "$(dirname "$program")/.." && pwd)
        WINEPREFIX=$build/full-disk/$(basename "$program")/prefix
        source "$here/wine_prefix.sh"
        "$here/../wine-run" wineserver -k >/dev/null 2>&1 || true  # one left in another namespace
        make_wine_prefix "$here/../wine-run" "$build/wine" "$WINEPREFIX"
        temp=$("$here/../wine-run" cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')
        temp=${temp#C:\\}
        temp="$WINEPREFIX/drive_c/${temp//\\//}"
        mkdir -p "$temp"
        mount -t tmpfs -o size="$size" offhand-small-disk "$temp"
        "$here/../wine-run" "$program" --gtest_filter="$filter" 2>&1 | tr -d '\r'
        ;;
    *)
        mount -t tmpfs -o size="$size" offhand-small-disk "$work/disk"
        TMPDIR="$work/disk" "$program" --gtest_filter="$filter" 2>&1
        ;;
esac
