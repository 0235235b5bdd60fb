#!/bin/sh
# Runs windres (named first) with each absolute path among its arguments made relative to the
# build folder it runs in. windres hands its input and its include folders to the preprocessor
# through a shell and quotes only spaces and parentheses there: a checkout path with an
# apostrophe broke the build. The build folder lies in the checkout, so the relative paths
# hold none of the checkout's own characters.
compiler=$1
shift
for argument; do
    shift
    case $argument in
        /*) argument=$(realpath -m --relative-to=. -- "$argument") ;;
        -I/*) argument=-I$(realpath -m --relative-to=. -- "${argument#-I}") ;;
    esac
    set -- "$@" "$argument"
done
exec "$compiler" "$@"
