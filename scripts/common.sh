# shellcheck shell=bash
# Shared by the project's scripts: finding the tools, installing what is missing, and
# running steps quietly (their output is shown only when they fail; with show_steps=1, each
# step is named as it begins and its progress shown while it runs).

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1

# Debian package of each tool the build and tests need.
missing_packages() {
    local missing=()
    command -v cmake >/dev/null || missing+=(cmake)
    command -v ninja >/dev/null || missing+=(ninja-build)
    command -v g++ >/dev/null || missing+=(g++)
    command -v python3 >/dev/null || missing+=(python3)
    command -v unzip >/dev/null || missing+=(unzip)
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
    command -v x86_64-w64-mingw32-g++-win32 >/dev/null || missing+=(g++-mingw-w64-x86-64-win32)
    command -v x86_64-w64-mingw32-dlltool >/dev/null || missing+=(binutils-mingw-w64-x86-64)
    [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || missing+=(wine64)
    [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
    [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev libgmock-dev)
    [ "${1:-}" = test ] || [ "${1:-}" = bench ] || { echo "${missing[@]}"; return; }
    [ "${1:-}" != bench ] || command -v valgrind >/dev/null || missing+=(valgrind)
    [ "${1:-}" != bench ] || command -v strace >/dev/null || missing+=(strace)
    command -v clang++ >/dev/null || missing+=(clang)
    command -v clang-format >/dev/null || missing+=(clang-format)
    command -v clang-tidy >/dev/null || missing+=(clang-tidy)
    command -v shellcheck >/dev/null || missing+=(shellcheck)
    command -v pyflakes3 >/dev/null || missing+=(pyflakes3)
    # The runner's pictures are looked at in headless Chromium.
    command -v chromium >/dev/null || missing+=(chromium)
    echo "${missing[@]}"
}

ensure_tools() {
    local missing packages
    missing=$(missing_packages "${1:-}")
    [ -z "$missing" ] && return 0
    read -ra packages <<<"$missing"
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
        echo "Installing: $missing"
        run_quietly "apt-get update" apt-get update
        run_quietly "apt-get install" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y --no-install-recommends "${packages[@]}"
    elif command -v sudo >/dev/null && command -v apt-get >/dev/null; then
        echo "Installing with sudo: $missing"
        run_quietly "apt-get update" sudo apt-get update
        run_quietly "apt-get install" sudo env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y --no-install-recommends "${packages[@]}"
    else
        echo "Missing tools. Install these Debian/Ubuntu packages (or your system's equivalents):" >&2
        echo "  $missing" >&2
        exit 1
    fi
}

# on_exit COMMAND: run when the script ends, after those given before. COMMAND is shell code:
# a path in it goes through printf %q (a checkout's path may hold any character).
exit_actions=()
on_exit() {
    exit_actions+=("$1")
    trap run_exit_actions EXIT
}
run_exit_actions() {
    local action
    for action in "${exit_actions[@]}"; do
        eval "$action"
    done
}

# private_temp NAME: the script's temporary files (its own, the compilers', the tests') go to
# build/NAME-temp, which goes when the script ends, also when it fails or is interrupted.
private_temp() {
    local temp=$root/build/$1-temp
    rm -rf "$temp"
    mkdir -p "$temp"
    export TMPDIR=$temp
    on_exit "rm -rf $(printf %q "$temp")"
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

# run_quietly "what" command...: shows the command's output only if it fails. With show_steps=1,
# names the step as it begins and, every few seconds while it runs, its time and the last line
# it wrote (ninja's [done/all] count while it builds). The output waits in a file of the build
# folder that has no name once it is open, so that nothing is left however the script ends; not
# in TMPDIR, which a full disk there (the failure's own cause) would leave empty.
run_quietly() {
    local what=$1 log output status=0 ticker=""
    shift
    mkdir -p "$root/build"
    log=$(mktemp "$root/build/.output.XXXXXX")
    exec {output}>"$log"
    rm -f "$log"
    if [ "${show_steps:-}" = 1 ]; then
        echo "$what ..."
        show_progress "$what" "/dev/fd/$output" "$BASHPID" &
        ticker=$!
    fi
    "$@" >&"$output" 2>&1 || status=$?
    if [ -n "$ticker" ]; then
        kill "$ticker" 2>/dev/null || true
        wait "$ticker" 2>/dev/null || true
        [ ! -t 1 ] || printf '\r\033[K'
    fi
    if [ "$status" != 0 ]; then
        cat "/dev/fd/$output" >&2
        exec {output}>&-
        echo "FAILED: $what" >&2
        exit 1
    fi
    exec {output}>&-
}
# show_progress WHAT LOG PID: every 3 s while PID lives, WHAT's time and LOG's last line; on a
# terminal in one line, rewritten in place.
show_progress() {
    local what=$1 log=$2 parent=$3 started=$SECONDS prefix="" suffix=$'\n' width=100 last
    if [ -t 1 ]; then
        prefix=$'\r\033[K' suffix="" width=$(($(tput cols 2>/dev/null || echo 80) - 1))
    fi
    while sleep 3 && kill -0 "$parent" 2>/dev/null; do
        last=$(tail -c 2000 "$log" 2>/dev/null | tr '\r' '\n' | grep -v '^[[:space:]]*$' | tail -1) ||
            true  # nothing written yet
        last="    $what: $((SECONDS - started)) s${last:+, $last}"
        printf '%s%s%s' "$prefix" "${last:0:width}" "$suffix"
    done
}

# The Windows build's wine prefix, made once so that tests do not race to make it.
ensure_wine_prefix() {
    source "$root/scripts/lib/wine_prefix.sh"
    run_quietly "the wine prefix" make_wine_prefix "$root/scripts/wine-run" "$root/build/windows/wine"
}

# One wine server for a stretch of wine runs, started with its output on no pipe: programs run
# behind a pipe then neither start it nor wait for it to linger and go.
start_wine_server() {
    # A server left by the prefix's making would refuse a second one; it goes first.
    WINEPREFIX="$root/build/windows/wine" scripts/wine-run wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX="$root/build/windows/wine" scripts/wine-run wineserver -p </dev/null >/dev/null 2>&1
    # The first program of a server starts wine's services, which live as long as it and keep
    # that program's output open: a program behind a pipe would seem not to end. This one has
    # no pipe.
    WINEPREFIX="$root/build/windows/wine" scripts/wine-run cmd /c exit </dev/null >/dev/null 2>&1
    on_exit stop_wine_server
}
stop_wine_server() {
    WINEPREFIX="$root/build/windows/wine" scripts/wine-run wineserver -k >/dev/null 2>&1 || true
}

# The physical path of a folder, or nothing when it does not exist.
physical_path() {
    [ -n "$1" ] && (cd "$1" 2>/dev/null && pwd -P)
}

# A build folder holds the absolute paths of the source folder and the build folder that CMake
# made it for. In a copy or a move of this tree, build/ included, those lead to the other
# tree: building there compiles that tree's sources and writes into its build/ (CMake rewrites
# its build.ninja, the linker its map files), and CMake's own check stops a configure. Each
# build folder made for another place is removed, so that it is made afresh for this tree; one
# that lies outside this tree (build/ is a link) is another tree's, and the script stops.
claim_build_folders() {
    local folder cache here made_for made_in real link
    here=$(physical_path "$root")
    for folder in "$root"/build/*/; do
        folder=${folder%/}
        cache=$folder/CMakeCache.txt
        made_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache" 2>/dev/null || true)
        made_in=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache" 2>/dev/null || true)
        # Not CMake's, or not yet: a configure writes both names.
        { [ -n "$made_for" ] && [ -n "$made_in" ]; } || continue
        real=$(physical_path "$folder")
        [ "$(physical_path "$made_for")" != "$here" ] ||
            [ "$(physical_path "$made_in")" != "$real" ] || continue
        if [ "${real#"$here"/}" = "$real" ]; then
            link=${folder#"$root"/}
            [ ! -L "$root/build" ] || link=build
            echo "${folder#"$root"/} is $real, another tree's build folder (made for" \
                "$made_for): run rm $link (it is a link), then this again." >&2
            exit 1
        fi
        echo "${folder#"$root"/} was made for $made_for (a copy or" \
            "a move of the tree): removing it, to build afresh here." >&2
        rm -rf -- "$real" "$folder"
    done
}

configure_and_build() {
    local preset=$1
    shift
    run_quietly "configure $preset" cmake --preset "$preset" "$@"
    run_quietly "build $preset" cmake --build --preset "$preset"
}

# The commit the source folder is at (with "+changes" when it has any), or "unknown" in a
# copy without git.
source_commit() {
    local commit
    commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null) || { echo unknown; return; }
    git -C "$root" diff --quiet HEAD 2>/dev/null || commit+="+changes"
    echo "$commit"
}

# source_files PATTERN...: the project's files of these names, NUL-separated and sorted. Found
# without git, so that a copy without its history (git archive) is checked the same way.
source_files() {
    local names=() pattern
    for pattern in "$@"; do
        names+=(-o -name "$pattern")
    done
    find . \( -path ./build -o -path ./dist -o -path ./.git \) -prune -o \
        -type f \( "${names[@]:1}" \) -print0 | sort -z
}

# The project's shell scripts, NUL-separated and sorted: those named .sh and those whose first
# line runs a shell.
shell_scripts() {
    local file
    while IFS= read -r -d '' file; do
        case "$file" in
            *.sh) printf '%s\0' "$file" ;;
            *) head -1 "$file" | grep -qE '^#!.*[/ ](ba)?sh$' && printf '%s\0' "$file" ;;
        esac
    done < <(find . \( -path ./build -o -path ./dist -o -path ./.git \) -prune -o -type f \
        \( -name '*.sh' -o -perm -u+x \) -print0 | sort -z)
    return 0
}

# The wine prefixes of the build folder: the build's own, the unprivileged user's and those of
# the full-disk runs.
wine_prefixes() {
    local prefix
    for prefix in build/windows/wine build/windows/unprivileged/home/prefix \
        build/windows/full-disk/*/prefix; do
        [ -f "$prefix/system.reg" ] && echo "$prefix"
    done
    return 0
}

stop_wine_servers() {
    local prefix
    for prefix in $(wine_prefixes); do
        WINEPREFIX="$root/$prefix" scripts/wine-run wineserver -k >/dev/null 2>&1 || true
    done
}

# What test programs leave in wine's temporary folders: game folders holding links, which the
# programs' own clean-up cannot remove under wine (deleting a link there deletes what it leads
# to), and those of programs that were ended. Removed from the Linux side.
remove_leftovers() {
    local prefix
    for prefix in $(wine_prefixes); do
        find "$prefix"/drive_c/users/*/Temp -mindepth 1 -maxdepth 1 -name 'offhand-*' \
            -exec rm -rf {} + 2>/dev/null || true
    done
}
