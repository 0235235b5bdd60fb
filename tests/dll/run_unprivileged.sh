#!/usr/bin/env bash
# Runs test cases as an unprivileged user, for whom permission bits really refuse writes (root
# writes through them, natively and in wine run as root). Takes native programs and Windows
# programs (run under wine, in a prefix of their own). Fails when a selected case is skipped,
# so that the run cannot pass by doing nothing.
#   run_unprivileged.sh PROGRAM GTEST_FILTER
set -euo pipefail
program=$1
filter=$2
here=$(cd "$(dirname "$0")" && pwd)

runner=()
case "$program" in
    *.exe) runner=("$here/../../scripts/wine-run") ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    output=$("${runner[@]}" "$program" --gtest_filter="$filter" 2>&1 | tr -d '\r') || true
else
    # A place the unprivileged user can reach wherever the checkout lies.
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/bin" "$work/home"
    cp "$program" "$work/bin/"
    if [ ${#runner[@]} -gt 0 ]; then
        cp "$(dirname "$program")"/*.dll "$(dirname "$program")"/*.asi "${runner[0]}" "$work/bin/"
        runner=("$work/bin/wine-run")
    fi
    chmod 755 "$work"
    chown -R 65534:65534 "$work/bin" "$work/home"
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups
               env HOME="$work/home" WINEPREFIX="$work/home/prefix" TMPDIR="$work/home")
    if [ ${#runner[@]} -gt 0 ]; then
        "${as_nobody[@]}" "${runner[@]}" wineboot --init >/dev/null 2>&1
    fi
    output=$("${as_nobody[@]}" "${runner[@]}" "$work/bin/$(basename "$program")" \
        --gtest_filter="$filter" 2>&1 | tr -d '\r') || true
fi
echo "$output" | tail -4
if grep -q "SKIPPED\|FAILED" <<<"$output" || ! grep -q "\[  PASSED  \]" <<<"$output"; then
    echo "$output" | grep -A8 "Failure\|Skipped" | head -60 >&2
    echo "run_unprivileged: a case failed, was skipped, or nothing ran" >&2
    exit 1
fi
