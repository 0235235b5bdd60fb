#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: naming, braces, bugprone-*, performance-*) on every C++ source
# file of the project, each with the compile command of a build that compiles it: the native
# build, the benchmarks', the sanitizers' (the fuzz targets) or, for the Windows-only files, the
# Windows build's, read with MinGW-w64's headers. A file that no build compiles is a failure too.
#   clang_tidy.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source scripts/common.sh

# The C++ headers of the MinGW-w64 compiler and its C library; clang brings its own for the
# compiler's builtins.
windows_args=(--extra-arg-before=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++)
while read -r folder; do
    case "$folder" in
        */include/c++*) windows_args+=("--extra-arg=-isystem$(readlink -f "$folder")") ;;
    esac
done < <(x86_64-w64-mingw32-g++-posix -E -x c++ -v /dev/null 2>&1 |
    sed -n '/<\.\.\.> search starts here/,/End of search/p')
windows_args+=(--extra-arg=-isystem/usr/x86_64-w64-mingw32/include)

# The build of each file: the first database that has it.
declare -A build_of=()
for build in native bench sanitize windows; do
    database=build/$build/compile_commands.json
    [ -f "$database" ] || { echo "clang_tidy: no $database (build $build first)" >&2; exit 1; }
    while read -r file; do
        [ -n "${build_of[$file]:-}" ] || build_of[$file]=$build
    done < <(python3 -c 'import json, sys
for entry in json.load(open(sys.argv[1])):
    print(entry["file"])' "$database")
done

mapfile -d '' files < <(source_files '*.cpp')
unbuilt=()
jobs=()
for file in "${files[@]}"; do
    file=$root/${file#./}
    case "${build_of[$file]:-}" in
        "") unbuilt+=("${file#"$root"/}") ;;
        windows) jobs+=("windows $file") ;;
        *) jobs+=("${build_of[$file]} $file") ;;
    esac
done
tidy_one() {
    # The compilers' warnings are the builds' business (-Wall -Wextra -Werror), not this check's.
    local build=$1 file=$2 extra=(--extra-arg=-w) output status=0
    [ "$build" != windows ] || extra+=("${windows_args[@]}")
    output=$(clang-tidy -p "build/$build" --quiet "${extra[@]}" "$file" 2>&1) || status=$?
    [ "$status" = 0 ] || grep -v "warnings\? generated\.$\|^Error while processing" <<<"$output"
    return "$status"
}
export -f tidy_one
export root
status=0
# One job a line, "BUILD FILE", split at its first space only: the file's path may hold more.
printf '%s\n' "${jobs[@]}" | xargs -d '\n' -n 1 -P "$(nproc)" bash -c \
    "$(declare -p windows_args); tidy_one \"\${1%% *}\" \"\${1#* }\"" _ || status=1
if [ ${#unbuilt[@]} -gt 0 ]; then
    echo "clang_tidy: no build compiles ${unbuilt[*]}" >&2
    status=1
fi
[ "$status" = 0 ] || exit 1
echo "clang_tidy: ${#jobs[@]} files clean (naming, braces, bugprone, performance)"
