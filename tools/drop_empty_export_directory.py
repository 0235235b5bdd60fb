#!/usr/bin/env python3
"""Removes the empty export directory that GNU ld writes into every DLL it links.

The plug-in exports nothing; ld still emits an export directory holding only the DLL's
name, and tools then report an export table. This clears that directory entry from the
PE header and names the section that held it ".rdata", which is what its bytes now are:
read-only data that nothing refers to. Only headers change; code and data stay where they
are. It refuses, and fails the build, if the directory lists any function.
"""
import struct
import sys


def main(path: str) -> int:
    with open(path, "r+b") as f:
        image = bytearray(f.read())
        pe = struct.unpack_from("<I", image, 0x3C)[0]
        if image[pe:pe + 4] != b"PE\0\0":
            print(f"{path}: not a PE image", file=sys.stderr)
            return 1
        optional = pe + 24
        if struct.unpack_from("<H", image, optional)[0] != 0x20B:
            print(f"{path}: not a 64-bit image", file=sys.stderr)
            return 1
        entry = optional + 112  # data directory 0: exports
        rva, size = struct.unpack_from("<II", image, entry)
        if rva == 0 and size == 0:
            return 0
        offset = file_offset(image, pe, rva)
        functions, names = struct.unpack_from("<II", image, offset + 20)
        if functions or names:
            print(f"{path}: exports {functions} functions, {names} names", file=sys.stderr)
            return 1
        struct.pack_into("<II", image, entry, 0, 0)
        rename_section(image, pe, b".edata", b".rdata")
        f.seek(0)
        f.write(image)
    return 0


def section_headers(image: bytearray, pe: int):
    sections = struct.unpack_from("<H", image, pe + 6)[0]
    table = pe + 24 + struct.unpack_from("<H", image, pe + 20)[0]
    return [table + 40 * i for i in range(sections)]


def rename_section(image: bytearray, pe: int, old: bytes, new: bytes) -> None:
    for header in section_headers(image, pe):
        if image[header:header + 8].rstrip(b"\0") == old:
            image[header:header + 8] = new.ljust(8, b"\0")


def file_offset(image: bytearray, pe: int, rva: int) -> int:
    for header in section_headers(image, pe):
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
            "<IIII", image, header + 8)
        if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
            return raw_offset + rva - virtual_address
    raise ValueError(f"RVA {rva:#x} lies in no section")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
