#!/usr/bin/env bash
# Runs Windows test cases under wine as an unprivileged user, where a read-only file really
# refuses writes (wine run as root maps the attribute to permission bits, which root ignores).
# Fails when a selected case is skipped, so that the run cannot pass by doing nothing.
#   run_unprivileged.sh PROGRAM GTEST_FILTER
set -euo pipefail
program=$1
filter=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ "$(id -u)" -ne 0 ]; then
    output=$("$here/../../scripts/wine-run" "$program" --gtest_filter="$filter" 2>&1 | tr -d '\r')
else
    # A place the unprivileged user can reach wherever the checkout lies, with its own prefix.
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/bin" "$work/home"
    cp "$program" "$(dirname "$program")"/*.dll "$(dirname "$program")"/*.asi \
        "$here/../../scripts/wine-run" "$work/bin/"
    chmod 755 "$work"
    chown -R 65534:65534 "$work/bin" "$work/home"
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups
               env HOME="$work/home" WINEPREFIX="$work/home/prefix" "$work/bin/wine-run")
    "${as_nobody[@]}" wineboot --init >/dev/null 2>&1
    output=$("${as_nobody[@]}" "$work/bin/$(basename "$program")" --gtest_filter="$filter" 2>&1 |
        tr -d '\r') || true
fi
echo "$output" | tail -4
if grep -q "SKIPPED\|FAILED" <<<"$output" || ! grep -q "\[  PASSED  \]" <<<"$output"; then
    echo "run_unprivileged: a case failed, was skipped, or nothing ran" >&2
    exit 1
fi
