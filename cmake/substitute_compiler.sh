#!/bin/sh
# Compiler and linker launcher: runs the compiler named first in place of the one the build
# configured (named second), so that one target builds with another thread model of GCC.
compiler=$1
shift 2
exec "$compiler" "$@"
