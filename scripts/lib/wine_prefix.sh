# shellcheck shell=bash
# Sourced by the scripts and test runners that run wine: the wine prefixes of a build folder,
# each made once under a lock, so that runs side by side neither race to make one nor pay for
# making it again. The build's own prefix (BASE) is made by wineboot; every other one is a copy
# of it whose big read-only part, drive_c/windows (about 690 of its 695 MB), is hard links to
# BASE's files, so that it costs a few MB. Wine never writes there once a prefix is made.
#
#   make_wine_prefix WINE_RUN BASE            BASE, made with WINE_RUN (scripts/wine-run)
#   make_wine_prefix WINE_RUN BASE PREFIX [RUN_AS...]
#       BASE, then PREFIX as its copy. RUN_AS: a command prefix that runs a command as another
#       user (setpriv ...), who then owns the copy and starts wine in it once, so that the
#       programs that that user runs in it side by side find it ready. WINE_RUN must be a
#       program that user may run.
make_wine_prefix() {
    local usage="make_wine_prefix WINE_RUN BASE [PREFIX [RUN_AS...]]"
    local wine_run=${1:?$usage} base=${2:?$usage} prefix=${3:-}
    shift $(($# < 3 ? $# : 3))
    [ -x "$wine_run" ] || { echo "make_wine_prefix: $wine_run is not a program" >&2; return 1; }
    mkdir -p "$(dirname "$base")"
    (
        flock 9
        # A making that was ended (Ctrl-C while wine first starts) leaves its mark: the prefix
        # may hold its registry and lack the rest, and is made afresh.
        if [ ! -f "$base/system.reg" ] || [ -e "$base.unfinished" ]; then
            : >"$base.unfinished"
            rm -rf "$base"
            WINEPREFIX=$base "$wine_run" wineboot --init >/dev/null 2>&1
            # The server that made it would hold the prefix as it was; the next run starts anew.
            WINEPREFIX=$base "$wine_run" wineserver -w >/dev/null 2>&1
            [ -f "$base/system.reg" ] || { echo "make_wine_prefix: wineboot made no $base" >&2; exit 1; }
            rm -f "$base.unfinished"
        fi
    ) 9>"$base.lock" || return 1
    [ -n "$prefix" ] || return 0
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        [ -f "$prefix/system.reg" ] && exit 0
        rm -rf "$prefix" "$prefix.part"
        copy_wine_prefix "$base" "$prefix.part" || exit 1
        if [ $# -gt 0 ]; then
            # Only what is the copy's own: the hard-linked files stay BASE's, readable by all.
            find "$prefix.part" \( -type d -o -links 1 \) \
                -exec chown -h "$("$@" id -u):$("$@" id -g)" {} + || exit 1
        fi
        mv "$prefix.part" "$prefix"
        if [ $# -gt 0 ]; then
            "$@" env WINEPREFIX="$prefix" "$wine_run" cmd /c exit </dev/null >/dev/null 2>&1
            "$@" env WINEPREFIX="$prefix" "$wine_run" wineserver -w >/dev/null 2>&1
        fi
        exit 0
    ) 9>"$prefix.lock"
}

# copy_wine_prefix FROM TO: the registry, the users' folders and the rest copied, drive_c/windows
# hard-linked; not the server's files, nor what programs have in the temporary folders (FROM
# may be in use, its programs making and removing folders there while this copies).
copy_wine_prefix() {
    local from=$1 to=$2 entry user
    mkdir -p "$to/drive_c/users"
    for entry in "$from"/* "$from"/.update-timestamp; do
        case "${entry##*/}" in
            drive_c|tmp|wineserver) ;;
            *) cp -a "$entry" "$to/" ;;
        esac
    done
    for entry in "$from"/drive_c/*; do
        case "${entry##*/}" in
            windows)
                # Across file systems (a copy outside the build folder) there are no hard links.
                cp -al "$entry" "$to/drive_c/" 2>/dev/null || cp -a "$entry" "$to/drive_c/" ;;
            users) ;;
            *) cp -a "$entry" "$to/drive_c/" ;;
        esac
    done
    for user in "$from"/drive_c/users/*; do
        mkdir -p "$to/drive_c/users/${user##*/}"
        [ ! -d "$user/Temp" ] || mkdir "$to/drive_c/users/${user##*/}/Temp"
        for entry in "$user"/*; do
            [ "${entry##*/}" = Temp ] || cp -a "$entry" "$to/drive_c/users/${user##*/}/"
        done
    done
}

# runs_in_own_folders WINE_RUN RUNNER WORK: the game folders of RUNNER's runs are made in a
# temporary folder of WORK's own (under wine in a prefix of WORK's own, made from the build's,
# so that no other test's folder shows there); exports TMPDIR (and WINEPREFIX), sets $games to
# where the game folders appear, and removes WORK (stopping its wine server) at the exit. Under
# wine one server of WORK's prefix lasts until then.
runs_in_own_folders() {
    local wine_run=$1 runner=$2 work=$3
    mkdir -p "$work/tmp"
    export TMPDIR=$work/tmp
    case "$runner" in
        *.exe)
            make_wine_prefix "$wine_run" "$(dirname "$(dirname "$runner")")/wine" "$work/wine"
            export WINEPREFIX=$work/wine
            # shellcheck disable=SC2064  # the folders as they are now
            trap "WINEPREFIX=$(printf %q "$work/wine") $(printf %q "$wine_run") wineserver -k 2>/dev/null || true; rm -rf $(printf %q "$work")" EXIT
            # One server for all the runs, its services started by a program of no run's: a
            # server that lingers and goes between two runs makes the second start it and its
            # services anew, which takes seconds under load and writes their faults into that
            # run's output. It stays 30 s after its last program, should the exit's stop be
            # missed (a SIGKILL).
            "$wine_run" wineserver -p30 </dev/null >/dev/null 2>&1
            "$wine_run" cmd /c exit </dev/null >/dev/null 2>&1
            games=$work/wine/drive_c/users
            ;;
        *)
            # shellcheck disable=SC2064
            trap "rm -rf $(printf %q "$work")" EXIT
            # shellcheck disable=SC2034  # read by the script that sources this one
            games=$work/tmp
            ;;
    esac
}
