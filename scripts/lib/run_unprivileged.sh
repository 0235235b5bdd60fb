#!/usr/bin/env bash
# Runs test cases as an unprivileged user, for whom permission bits really refuse writes (root
# writes through them, natively and in wine run as root). Takes native programs and Windows
# programs (run under wine, in a prefix of their own). The program's output and exit code are
# the run's; ctest fails the run when a case skipped or none was selected (tests/CMakeLists.txt),
# so that it cannot pass by doing nothing.
#   run_unprivileged.sh PROGRAM GTEST_FILTER
set -euo pipefail
program=$1
filter=$2
here=$(cd "$(dirname "$0")" && pwd)

runner=()
case "$program" in
    *.exe) runner=("$here/../wine-run") ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    "${runner[@]}" "$program" --gtest_filter="$filter" 2>&1 | tr -d '\r'
else
    # The unprivileged user's copy of the program and, for wine, a prefix of its own, kept in
    # the build folder so that the prefix is made once; in a temporary folder where the user
    # cannot reach the build folder.
    build=$(cd "$(dirname "$program")/.." && pwd)
    work=$build/unprivileged
    mkdir -p "$work"
    chmod 755 "$work"
    if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$work"; then
        work=$(mktemp -d /tmp/offhand-unprivileged.XXXXXX)
        trap 'rm -rf "$work"' EXIT
        trap 'exit 130' INT TERM
        chmod 755 "$work"
    fi
    bin=$work/bin-$(basename "$program")  # one per program: another may be running its copy
    rm -rf "$bin"
    mkdir -p "$bin" "$work/home/tmp"
    chown 65534:65534 "$work/home" "$work/home/tmp" "$bin"
    # The user's own names for the programs: hard links where the user may read and run them
    # as they are (the build folder then holds them once), copies of the user's own elsewhere.
    give() {
        local file
        for file in "$@"; do
            if [ "$(stat -c %A "$file" | cut -c8,10)" = rx ] && cp -l "$file" "$bin/" 2>/dev/null; then
                continue
            fi
            cp "$file" "$bin/"
            chown 65534:65534 "$bin/$(basename "$file")"
        done
    }
    give "$program"
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups
               env HOME="$work/home" TMPDIR="$work/home/tmp")
    if [ ${#runner[@]} -gt 0 ]; then
        give "$(dirname "$program")"/*.dll "$(dirname "$program")"/*.asi "${runner[0]}"
        runner=("$bin/wine-run")
        source "$here/wine_prefix.sh"
        make_wine_prefix "$bin/wine-run" "$build/wine" "$work/home/prefix" "${as_nobody[@]}"
        as_nobody+=(WINEPREFIX="$work/home/prefix")
    fi
    "${as_nobody[@]}" "${runner[@]}" "$bin/$(basename "$program")" --gtest_filter="$filter" 2>&1 |
        tr -d '\r'
fi
