"""Reading and patching the headers of a 64-bit PE image (the plug-in DLL) in place.

Run as a program, it checks that an image's header checksum is the one its bytes give:
    pe_image.py --check-checksum IMAGE
"""
import pathlib
import struct
import sys

# Offsets of the fields used here, as the PE format lays them out.
DOS_PE_OFFSET = 0x3C            # e_lfanew: where the PE signature starts
PE_SIGNATURE = b"PE\0\0"
COFF_SECTION_COUNT = 6          # from the signature: NumberOfSections
COFF_OPTIONAL_SIZE = 20         # SizeOfOptionalHeader
COFF_END = 24                   # signature and COFF header; the optional header follows
OPTIONAL_MAGIC = 0              # from the optional header
PE32_PLUS_MAGIC = 0x20B
OPTIONAL_CHECKSUM = 64
OPTIONAL_DATA_DIRECTORIES = 112
DATA_DIRECTORY_SIZE = 8         # rva, size
SECTION_HEADER_SIZE = 40
SECTION_NAME_SIZE = 8
SECTION_SIZES = 8               # VirtualSize, VirtualAddress, SizeOfRawData, PointerToRawData

EXPORT_DIRECTORY = 0
TLS_DIRECTORY = 9


def image_checksum(image: bytes, checksum_at: int) -> int:
    """The header checksum of an image: its 16-bit words added with the carries folded back
    in, the checksum field taken as zero, plus the image's length."""
    data = bytes(image[:checksum_at]) + b"\0\0\0\0" + bytes(image[checksum_at + 4:])
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack(f"<{len(data) // 2}H", data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


class PeImage:
    def __init__(self, path: str):
        self.path = path
        self.image = bytearray(pathlib.Path(path).read_bytes())
        self.pe = struct.unpack_from("<I", self.image, DOS_PE_OFFSET)[0]
        if self.image[self.pe:self.pe + 4] != PE_SIGNATURE:
            raise ValueError(f"{path}: not a PE image")
        self.optional = self.pe + COFF_END
        if struct.unpack_from("<H", self.image, self.optional + OPTIONAL_MAGIC)[0] != PE32_PLUS_MAGIC:
            raise ValueError(f"{path}: not a 64-bit image")

    def directory_offset(self, index: int) -> int:
        return self.optional + OPTIONAL_DATA_DIRECTORIES + DATA_DIRECTORY_SIZE * index

    def directory(self, index: int):
        """(rva, size) of a data directory entry."""
        return struct.unpack_from("<II", self.image, self.directory_offset(index))

    def checksum(self):
        """(the header's checksum, the one the bytes give)."""
        at = self.optional + OPTIONAL_CHECKSUM
        return struct.unpack_from("<I", self.image, at)[0], image_checksum(self.image, at)

    def drop_directory(self, index: int, section: bytes, new_name: bytes) -> None:
        """Clears a data directory entry, names the section that held it after what its bytes
        now are, and writes the image back with the checksum of its new bytes."""
        struct.pack_into("<II", self.image, self.directory_offset(index), 0, 0)
        for header in self.section_headers():
            name = slice(header, header + SECTION_NAME_SIZE)
            if self.image[name].rstrip(b"\0") == section:
                self.image[name] = new_name.ljust(SECTION_NAME_SIZE, b"\0")
        struct.pack_into("<I", self.image, self.optional + OPTIONAL_CHECKSUM, self.checksum()[1])
        with open(self.path, "r+b") as f:
            f.write(self.image)

    def section_headers(self):
        sections = struct.unpack_from("<H", self.image, self.pe + COFF_SECTION_COUNT)[0]
        optional_size = struct.unpack_from("<H", self.image, self.pe + COFF_OPTIONAL_SIZE)[0]
        table = self.optional + optional_size
        return [table + SECTION_HEADER_SIZE * i for i in range(sections)]

    def file_offset(self, rva: int) -> int:
        for header in self.section_headers():
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
                "<IIII", self.image, header + SECTION_SIZES)
            if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
                return raw_offset + rva - virtual_address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def unpack_at_rva(self, layout: str, rva: int):
        return struct.unpack_from(layout, self.image, self.file_offset(rva))


def main(argv) -> int:
    if len(argv) != 3 or argv[1] != "--check-checksum":
        print("usage: pe_image.py --check-checksum IMAGE", file=sys.stderr)
        return 2
    try:
        stored, computed = PeImage(argv[2]).checksum()
    except (OSError, ValueError) as e:
        print(e, file=sys.stderr)
        return 1
    if stored != computed:
        print(f"{argv[2]}: header checksum {stored:#010x}, its bytes give {computed:#010x}",
              file=sys.stderr)
        return 1
    print(f"{argv[2]}: header checksum {stored:#010x}, as its bytes give")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
