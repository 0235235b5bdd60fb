# Sourced by the test runners: a wine prefix made once, under a lock, so that runs side by side
# neither race to make it nor pay for making it again.
#   make_wine_prefix PREFIX [RUN_AS...]   RUN_AS: a command prefix that runs wine as its owner
make_wine_prefix() {
    local prefix=$1
    shift
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/system.reg" ]; then
            "$@" env WINEPREFIX="$prefix" "$wine_run" wineboot --init >/dev/null 2>&1
        fi
    ) 9>"$prefix.lock"
}
