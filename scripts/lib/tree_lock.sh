# shellcheck shell=bash
# One run at a time in a tree: scripts/test and scripts/build each hold build/.run-lock for as
# long as they run, and a second one, finding it held, says so in one line and leaves the tree
# as it is. The lock is held by a small process of its own, not by the script, so that nothing
# the script starts (a wine server that outlives it, say) keeps it: that process goes within a
# tenth of a second of the script, however the script ended (a kill or a crash included).

# hold_tree NAME: takes the tree's lock for this script, or exits with 1 where another run has it.
# shellcheck disable=SC2154  # root: scripts/common.sh, sourced before
hold_tree() {
    local lock=$root/build/.run-lock held="" tries=0
    mkdir -p "$root/build"
    # Started in the background of a subshell, so that none of the script's waits waits for it.
    # A run that has just ended may hold it for that tenth of a second still (scripts/build &&
    # scripts/test): a few tries.
    while [ "$held" != held ] && [ $((tries += 1)) -le 10 ]; do
        [ "$tries" = 1 ] || sleep 0.1
        # shellcheck disable=SC2016  # $1: the holder's own argument
        held=$( (flock --nonblock --no-fork "$lock" sh -c \
            'echo held; exec tail -s 0.1 --pid="$1" -f /dev/null >/dev/null 2>&1' sh "$$" &) \
            2>/dev/null)
    done
    if [ "$held" != held ]; then
        echo "$1: another run (scripts/test or scripts/build) holds this tree; try again once it has ended" >&2
        exit 1
    fi
}
