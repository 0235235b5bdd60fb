"""Reading and patching the headers of a 64-bit PE image (the plug-in DLL) in place."""
import struct

EXPORT_DIRECTORY = 0
TLS_DIRECTORY = 9


class PeImage:
    def __init__(self, path: str):
        self.path = path
        with open(path, "rb") as f:
            self.image = bytearray(f.read())
        self.pe = struct.unpack_from("<I", self.image, 0x3C)[0]
        if self.image[self.pe:self.pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: not a PE image")
        self.optional = self.pe + 24
        if struct.unpack_from("<H", self.image, self.optional)[0] != 0x20B:
            raise ValueError(f"{path}: not a 64-bit image")
        self.image_base = struct.unpack_from("<Q", self.image, self.optional + 24)[0]

    def directory(self, index: int):
        """(rva, size) of a data directory entry."""
        return struct.unpack_from("<II", self.image, self.optional + 112 + 8 * index)

    def drop_directory(self, index: int, section: bytes, new_name: bytes) -> None:
        """Clears a data directory entry, names the section that held it after what its bytes
        now are, and writes the image back."""
        struct.pack_into("<II", self.image, self.optional + 112 + 8 * index, 0, 0)
        self.rename_section(section, new_name)
        with open(self.path, "r+b") as f:
            f.write(self.image)

    def section_headers(self):
        sections = struct.unpack_from("<H", self.image, self.pe + 6)[0]
        table = self.optional + struct.unpack_from("<H", self.image, self.pe + 20)[0]
        return [table + 40 * i for i in range(sections)]

    def rename_section(self, old: bytes, new: bytes) -> None:
        for header in self.section_headers():
            if self.image[header:header + 8].rstrip(b"\0") == old:
                self.image[header:header + 8] = new.ljust(8, b"\0")

    def file_offset(self, rva: int) -> int:
        for header in self.section_headers():
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
                "<IIII", self.image, header + 8)
            if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
                return raw_offset + rva - virtual_address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def unpack_at_rva(self, layout: str, rva: int):
        return struct.unpack_from(layout, self.image, self.file_offset(rva))
