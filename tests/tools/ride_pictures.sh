#!/usr/bin/env bash
# The runner's pictures, as its user makes them: the default ride's is the one in docs/ (a
# stale copy fails, with the command that makes it again), --picture leaves the timeline as it
# is, and a hostile recording (markup, a CDATA end, entities, control bytes and invalid UTF-8
# in its header, its state file and its calls) gives a well-formed picture with nothing of its
# own. With --browser, three pictures (the default ride, a replay with a difference, the
# hostile recording) are looked at in headless Chromium as a person would see them.
# usage: ride_pictures.sh RUN RUNNER SOURCE_DIR [--browser [CHROMIUM]]
#   RUN: what starts a Windows runner (scripts/wine-run), or env; SOURCE_DIR: the project's;
#   CHROMIUM: the browser's program (chromium, or chromium-browser, on PATH when not given).
# Copyright (c) OffHandHolster contributors. MIT licence.
set -euo pipefail
run=$1 runner=$2 root=$3 browser=${4:-} chromium=${5:-}
if [ "$browser" = --browser ] && [ -z "$chromium" ]; then
    chromium=$(command -v chromium || command -v chromium-browser || true)
    if [ -z "$chromium" ]; then
        echo "ride_pictures: no Chromium on PATH for the browser's look: install Debian's" \
            "chromium (scripts/test does) or set OFFHAND_CHROMIUM" >&2
        exit 1
    fi
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/ride-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$root/scripts/lib/wine_prefix.sh"
runs_in_own_folders "$run" "$runner" "$work"
look="python3 $root/tests/tools/picture_look.py"
failed=0

fail() {
    echo "ride_pictures: $*" >&2
    failed=1
}

# Runs the runner, its timeline in $work/NAME.txt; gives its exit code in $status.
ride() {
    local name=$1
    shift
    status=0
    case "$runner" in
        *.exe) "$run" "$runner" "$@" >"$work/$name.txt" 2>"$work/$name.err" || status=$? ;;
        *) "$runner" "$@" >"$work/$name.txt" 2>"$work/$name.err" || status=$? ;;
    esac
}

# The default ride's picture, and the same timeline as without it.
ride plain "$root/scenarios/default-ride.txt"
ride default-ride --picture "$work/default-ride.svg" "$root/scenarios/default-ride.txt"
[ "$status" = 0 ] || fail "the default ride with --picture: exit code $status"
cmp -s "$work/plain.txt" "$work/default-ride.txt" ||
    fail "--picture changes the default ride's timeline"
if ! cmp -s "$work/default-ride.svg" "$root/docs/default-ride.svg"; then
    fail "docs/default-ride.svg is not the default ride's picture as the runner draws it now:" \
        "scripts/record-default-ride makes it again"
fi

# The checked-in recording's replay, with and without a picture.
recording=$root/tests/tools/default-ride-recording.txt
ride plain-replay --replay "$recording"
ride replay --replay "$recording" --picture "$work/replay.svg"
[ "$status" = 0 ] || fail "the checked-in recording's replay with --picture: exit code $status"
cmp -s "$work/plain-replay.txt" "$work/replay.txt" ||
    fail "--picture changes the checked-in recording's timeline"

# A replay with a difference: the remove prompt does not complete where it did.
line=$(grep -n -m1 '^promptHoldCompleted 1001 0 = 1$' "$recording" | cut -d: -f1)
sed "${line}s/= 1\$/= 0/" "$recording" >"$work/difference-recording.txt"
ride difference --replay "$work/difference-recording.txt" --picture "$work/difference.svg"
[ "$status" = 1 ] || fail "the replay with a difference: exit code $status, not 1"

# The hostile recording: every text that the picture shows, made to break out of it.
bad=$(printf '<script>alert(1)</script>]]>&amp;"\047\001\033[31m\377\303\050<a href="http://example.com/">')
{
    sed -n 1p "$recording"
    echo "plugin $bad"
    echo "started $bad"
    sed -n '4,/^entry$/p' "$recording"
    # The state file it loads, quoted as the recording quotes bytes.
    printf '%s\n' 'load "<script>alert(1)</script>]]>&\x01\xFF\xC3("'
    sed '1,/^entry$/d' "$recording" | sed 1d
} >"$work/hostile-recording.txt"
# A distance that is not the plane's (a finding), and the call at the remove made another,
# whose text the difference shows.
first=$(grep -n -m1 '^~ 2: ' "$work/hostile-recording.txt" | cut -d: -f1)
anim=$(grep -n -m1 '^animDictExists "' "$work/hostile-recording.txt" | cut -d: -f1)
printf '%s\n' 'animDictExists "<script>x</script>]]>&\x01\xFF\xC3(" = 1' >"$work/call.txt"
sed -i -e "${first}s/= [0-9.]*\$/= 99.5/" -e "${anim}r $work/call.txt" -e "${anim}d" \
    "$work/hostile-recording.txt"
ride hostile --replay "$work/hostile-recording.txt" --picture "$work/hostile.svg"
[ "$status" = 1 ] || fail "the hostile recording's replay: exit code $status, not 1"
grep -qF 'recorded: animDictExists "<script>x</script>]]>&\x01\xFF\xC3(" = 1' "$work/hostile.txt" ||
    fail "the hostile recording's difference is not the changed call: $(grep -A2 '^Difference' "$work/hostile.txt")"
grep -qF 'distanceBetweenCoords: not the double' "$work/hostile.txt" ||
    fail "the hostile recording's finding is not told"

for picture in default-ride replay difference hostile; do
    if [ ! -s "$work/$picture.svg" ]; then
        fail "no picture $picture.svg: $(tail -3 "$work/$picture.err")"
    fi
done
$look xml "$work"/*.svg || fail "a picture that is not what it should be as XML"
grep -qF '&lt;script&gt;x&lt;/script&gt;]]&gt;&amp;\x01\xFF\xC3(' "$work/hostile.svg" ||
    fail "the hostile call is not shown, escaped, in its picture"

if [ -n "$chromium" ]; then
    $look browser "$chromium" "$work" "$work/default-ride.svg" "$work/default-ride.txt" ||
        fail "the default ride's picture in Chromium"
    $look browser "$chromium" "$work" "$work/difference.svg" "$work/difference.txt" --difference ||
        fail "the picture of the replay with a difference in Chromium"
    $look browser "$chromium" "$work" "$work/hostile.svg" "$work/hostile.txt" --difference ||
        fail "the hostile recording's picture in Chromium"
fi
[ "$failed" = 0 ] && echo "ride_pictures: $(wc -c <"$work/default-ride.svg") bytes for the default ride; every picture as it should be${chromium:+, in Chromium too}"
exit "$failed"
