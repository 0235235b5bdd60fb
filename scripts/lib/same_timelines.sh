#!/usr/bin/env bash
# Every shipped scenario gives the same timeline from the real DLL under wine as from the
# same code linked natively, and both runners finish it without failing; bad scenario files
# get the same message and exit code from both, and scripts/offhand-sim runs through a link.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
native=build/native/tools/offhand-sim/offhand-sim
windows=build/windows/bin/offhand-sim.exe
work=$root/build/windows/same-timelines
rm -rf "$work"
mkdir -p "$work"

# run NAME PROGRAM...: the timeline into $work/NAME.out, its errors into $work/NAME.err.
run() {
    local name=$1
    shift
    local status=0
    "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
    if [ "$status" != 0 ]; then
        echo "same_timelines: $* failed with exit code $status:" >&2
        head -20 "$work/$name.err" "$work/$name.out" >&2
        exit 1
    fi
}

count=0
for scenario in scenarios/*.txt; do
    for trace in "" --trace; do
        run native "$native" $trace -- "$scenario"
        run dll scripts/wine-run "$windows" $trace -- "$scenario"
        if ! diff "$work/native.out" "$work/dll.out" >"$work/timeline.diff"; then
            echo "same_timelines: $scenario $trace differs (native < > DLL):" >&2
            head -20 "$work/timeline.diff" >&2
            exit 1
        fi
        count=$((count + 1))
    done
done

# Files that both runners refuse before anything runs, each NAME:expected message part; the
# files are made natively, so a device name that a runner did not refuse would be read (or,
# under wine, hang until the timeout).
cases=(
    "twice.txt:twice.txt:2: \"horse\" is given twice, on line 1 and on line 2"
    "typo.txt:typo.txt:1: \"clothing_typo_holster\" is no off-hand holster the plug-in knows"
    "prompt.txt:prompt.txt:2: no prompt \"sideways\"; there are remove"
    "long.txt:long.txt:11: with this step the scenario comes to 11000000 frames"
    $'caf\xC3\xA9.txt:caf\\xC3\\xA9.txt:2: unknown directive "bogus\\xC3\\xA9"'
    "nul.txt:nul.txt: cannot be opened: \"nul\" is a name that Windows keeps for a device"
    "aux.txt:aux.txt: cannot be opened: \"aux\" is a name"
    "COM1.log:COM1.log: cannot be opened: \"COM1\" is a name"
    "Con:Con: cannot be opened: \"Con\" is a name"
    "lpt9.txt.txt:lpt9.txt.txt: cannot be opened: \"lpt9\" is a name"
    "nul .txt:nul .txt: cannot be opened: \"nul\" is a name"
    "missing.txt:missing.txt: cannot be opened: there is no such file"
    "folder:folder: cannot be opened: it is a folder"
    'a"b.txt:a"b.txt: cannot be opened: its name holds "\"", which Windows keeps out of file names'
    'a<b.txt:a<b.txt: cannot be opened: its name holds "<", which Windows keeps'
    'a>b.txt:a>b.txt: cannot be opened: its name holds ">", which Windows keeps'
    'a*b.txt:a*b.txt: cannot be opened: its name holds "*", which Windows keeps'
)
mkdir -p "$work/bad/folder"
printf 'horse 1 0 0\nhorse 2 0 0\nwait 1\n' >"$work/bad/twice.txt"
printf 'wear clothing_typo_holster\nwait 1\n' >"$work/bad/typo.txt"
printf 'wait 1\nhold-sprint until sideways\n' >"$work/bad/prompt.txt"
printf 'wait 1000000\n%.0s' {1..11} >"$work/bad/long.txt"
printf 'wait 1\nbogus\xC3\xA9 1\n' >"$work/bad/"$'caf\xC3\xA9.txt'
for device in nul.txt aux.txt COM1.log Con lpt9.txt.txt "nul .txt" 'a"b.txt' 'a<b.txt' \
    'a>b.txt' 'a*b.txt'; do
    printf 'wait 1\n' >"$work/bad/$device"
done
# told NAME PROGRAM...: the exit code and the message, run in the folder of the bad files.
told() {
    local name=$1 status=0
    shift
    (cd "$work/bad" && timeout 60 "$@" -- "$name" </dev/null >/dev/null 2>"$work/told.err") ||
        status=$?
    echo "exit code $status: $(cat "$work/told.err")"
}
refused=0
for entry in "${cases[@]}"; do
    name=${entry%%:*}
    expected="exit code 2: offhand-sim: ${entry#*:}"
    native_told=$(told "$name" "$root/$native")
    dll_told=$(told "$name" "$root/scripts/wine-run" "$root/$windows")
    for told in "$native_told" "$dll_told"; do
        if [[ "$told" != "$expected"* ]]; then
            echo "same_timelines: $name: expected \"$expected...\"" >&2
            echo "  native: $native_told" >&2
            echo "  DLL:    $dll_told" >&2
            exit 1
        fi
    done
    if [ "$native_told" != "$dll_told" ]; then
        echo "same_timelines: $name: the builds differ:" >&2
        echo "  native: $native_told" >&2
        echo "  DLL:    $dll_told" >&2
        exit 1
    fi
    refused=$((refused + 1))
done

# Started through a symbolic link, from another folder.
ln -s "$root/scripts/offhand-sim" "$work/offhand-sim"
(cd "$work/bad" && ./../offhand-sim --native -- "$root/scenarios/no-horse.txt") >"$work/link.out"
run native "$native" -- scenarios/no-horse.txt
if ! diff "$work/native.out" "$work/link.out" >"$work/timeline.diff"; then
    echo "same_timelines: scripts/offhand-sim through a link differs (direct < > link):" >&2
    head -20 "$work/timeline.diff" >&2
    exit 1
fi
rm -rf "$work"
echo "same_timelines: $count timelines identical, native and DLL; $refused bad files told alike;" \
    "scripts/offhand-sim runs through a link"
