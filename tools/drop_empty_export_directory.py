#!/usr/bin/env python3
"""Removes the empty export directory that GNU ld writes into every DLL it links.

The plug-in exports nothing; ld still emits an export directory holding only the DLL's
name, and tools then report an export table. This clears that directory entry from the
PE header and names the section that held it ".rdata", which is what its bytes now are:
read-only data that nothing refers to. Only headers change; code and data stay where they
are. It refuses, and fails the build, if the directory lists any function.
"""
import sys

from pe_image import EXPORT_DIRECTORY, PeImage


def main(path: str) -> int:
    try:
        dll = PeImage(path)
    except ValueError as e:
        print(e, file=sys.stderr)
        return 1
    rva, size = dll.directory(EXPORT_DIRECTORY)
    if rva == 0 and size == 0:
        return 0
    functions, names = dll.unpack_at_rva("<II", rva + 20)
    if functions or names:
        print(f"{path}: exports {functions} functions, {names} names", file=sys.stderr)
        return 1
    dll.drop_directory(EXPORT_DIRECTORY, b".edata", b".rdata")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
