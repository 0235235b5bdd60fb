#!/usr/bin/env bash
# A modder's first change, made in a copy of this built tree (cp -r, a native and the Windows
# build folder included): both prompt texts and the reach, in the plug-in's headers. The
# copy's scripts/offhand-sim --native sees that the copied build folders were made for this
# tree and makes its own, builds the runner and plays the default ride with the new texts and
# reach; the copy's Windows build then makes a DLL that holds the new texts. None of it may
# write into this tree: the copy's programs see this tree read-only (a mount namespace), so a
# write fails there and then, whatever else builds here meanwhile, and this tree's sources are
# compared byte for byte before and after. The copy lies under a path with a space, letters
# past ASCII and an apostrophe, as a Windows modder's user folder may give it, and its programs
# run without a UTF-8 locale (LANG unset): the scripts, the build's commands and the runner
# hold there too.
#   copied_tree.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source scripts/lib/modders_change.sh

fail() {
    echo "copied_tree: $*" >&2
    exit 1
}
read_modders_facts || fail "the change cannot be made"

# The copy and its scratch files: in the build folder, on the disk that holds the builds.
work=$root/build/copied-tree

# This tree's sources, each with its checksum, and every folder and link, in name order: all but
# .git and what builds write (build/, dist/), which the copy cannot write into anyway.
checksums() {
    local excluded=(-path ./.git -o -path ./build -o -path ./dist)
    {
        find . \( "${excluded[@]}" \) -prune -o \
            \( -type l -printf 'link %p -> %l\n' -o -type d -printf 'folder %p\n' \)
        find . \( "${excluded[@]}" \) -prune -o -type f -print0 |
            xargs -0 -r sha256sum | sed -E 's/^([0-9a-f]+)  (.*)$/file \2 \1/'
    } | LC_ALL=C sort
}

# unchanged: this tree's sources as they were before the copy; also when a step failed first.
unchanged() {
    checksums >"$work/after.txt"
    cmp -s "$work/before.txt" "$work/after.txt" && return
    diff "$work/before.txt" "$work/after.txt" | head -20 >&2
    echo "copied_tree: this tree's sources changed while the copy was built (above: < before," \
        "> after)" >&2
    return 1
}
finish() {
    local status=$?
    wait  # a step left running beside one that failed
    if [ "$status" != 130 ] && [ -f "$work/before.txt" ] && [ ! -f "$work/after.txt" ]; then
        unchanged || status=1
    fi
    rm -rf "$work"
    exit "$status"
}

rm -rf "$work"
mkdir -p "$work/tmp"
trap finish EXIT
trap 'exit 130' INT TERM
started=${EPOCHREALTIME/./}
checksums >"$work/before.txt"
# The tree as cp -r copies it: its sources, dist/, and of build/ the native and the Windows
# build folders, not the others (the sanitizers', the benchmarks'), nor .git, which no build
# reads. Of the Windows folder not the wine prefixes (wine/, and the player's and the full-disk
# runs' folders): they are made by the scripts, not the build, and go with the folder anyway.
copy="$work/a b/ü/o'k"
mkdir -p "$copy/build/windows"
for entry in "$root"/* "$root"/.[!.]*; do
    case "${entry##*/}" in
        build | .git) ;;
        *) [ ! -e "$entry" ] || cp -r "$entry" "$copy/" ;;
    esac
done
cp -r build/native "$copy/build/"
for entry in build/windows/*; do
    case "${entry##*/}" in
        wine | wine.lock | unprivileged | full-disk) ;;
        *) cp -r "$entry" "$copy/build/windows/" ;;
    esac
done
copied_in=$(((${EPOCHREALTIME/./} - started) / 10000))
copied_in=$((copied_in / 100)).$(printf %02d $((copied_in % 100)))
copied_size=$(du -sm "$copy" | cut -f1)
make_modders_change "$copy" || fail "the change could not be made in the copy"

# Mounts that show this tree read-only and the copy's folder writable, in a namespace of the
# copy's programs alone: elsewhere this tree stays as it is, for the builds that run here. The
# working folder is entered again through them, or a path relative to it would pass them by.
read_only_tree=(unshare --mount --propagation private)
[ "$(id -u)" -eq 0 ] || read_only_tree=(unshare --user --map-root-user --mount --propagation private)
# shellcheck disable=SC2016  # expanded by the shell in the namespace
read_only_tree+=(bash -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" &&
    mount --bind "$2" "$2" && mount -o remount,bind,rw "$2" ||
    { echo "copied_tree: no read-only view of $1 here" >&2; exit 99; }
    shift 2
    cd "$(pwd)" && exec "$@"' read-only-tree "$root" "$work")

# in_copy OUTPUT COMMAND...: run in the copy, as a shell started there would (its own TMPDIR,
# no locale), with this tree read-only; its output in $work/OUTPUT.txt.
in_copy() {
    local output=$work/$1.txt
    shift
    (cd "$copy" && TMPDIR=$work/tmp env -u LANG -u LC_ALL -u LC_CTYPE "${read_only_tree[@]}" "$@") \
        >"$output" 2>&1
}
shown() {
    tail -30 "$work/$1.txt" >&2
}
# wrote_here OUTPUT: fails when the step wrote into this tree, which refused it; names the paths
# of this tree that the step's output names.
wrote_here() {
    grep -qi 'read-only file system' "$work/$1.txt" || return 0
    grep -oE "$root/[^ ]*" "$work/$1.txt" | grep -v "^$work/" | sort -u | head -10 >&2 || true
    fail "the copy's $1 step wrote into this tree, which refused it (read-only to the copy;" \
        "above, the paths of this tree that its output names)"
}

# The runner, natively, as a modder runs it first: it finds both copied build folders and makes
# its own native one. The Windows DLL is built beside it once the copied Windows folder is gone.
in_copy native scripts/offhand-sim --native scenarios/default-ride.txt &
native=$!
while [ -e "$copy/build/windows" ] && kill -0 "$native" 2>/dev/null; do
    sleep 0.05
done
dll_status=0
[ -e "$copy/build/windows" ] ||
    in_copy dll sh -c 'cmake --preset windows && cmake --build --preset windows --target OffHandHolster' ||
    dll_status=$?
native_status=0
wait "$native" || native_status=$?
wrote_here native
[ ! -f "$work/dll.txt" ] || wrote_here dll
[ "$native_status" = 0 ] || { shown native; fail "scripts/offhand-sim --native failed in the copy"; }
for folder in native windows; do
    grep -q "^build/$folder was made for .*removing it" "$work/native.txt" ||
        { shown native; fail "scripts/offhand-sim in the copy did not make its own build/$folder"; }
done
for text in "$new_remove_text" "$new_retrieve_text"; do
    grep -q "\"$text\" completed" "$work/native.txt" ||
        { shown native; fail "the copy's plug-in never completed \"$text\""; }
done
! grep -qF -e "\"$old_remove_text\"" -e "\"$old_retrieve_text\"" "$work/native.txt" ||
    { shown native; fail "the copy's plug-in still shows the old texts"; }
# The default ride walks up to the horse: with the new reach the prompt comes beyond the old.
awk -v old="${old_reach%f}" '/within reach/ && $2 > old {found = 1} END {exit !found}' \
    "$work/native.txt" ||
    {
        shown native
        fail "the copy's plug-in never offered the prompt beyond ${old_reach%f} m, the old reach"
    }
if [ "$dll_status" != 0 ] || [ ! -f "$work/dll.txt" ]; then
    [ ! -f "$work/dll.txt" ] || shown dll
    fail "the copy's Windows build of the DLL failed"
fi
dll=$copy/build/windows/bin/OffHandHolster.asi
for text in "$new_remove_text" "$new_retrieve_text"; do
    grep -qaF "$text" "$dll" || fail "the copy's OffHandHolster.asi does not hold \"$text\""
done
! grep -qaF -e "$old_remove_text" -e "$old_retrieve_text" "$dll" ||
    fail "the copy's OffHandHolster.asi still holds the old texts"

unchanged || exit 1
echo "copied_tree: a cp -r copy (${copied_size} MB, in ${copied_in} s, under \"a b/ü/o'k\", no locale) with new prompt texts" \
    "and reach made its own build folders, played them natively and built its DLL with them," \
    "this tree read-only to it; its $(grep -c '^file' "$work/before.txt") source files byte for" \
    "byte as before"
