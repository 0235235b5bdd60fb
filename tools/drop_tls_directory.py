#!/usr/bin/env python3
"""Removes the TLS directory from the plug-in DLL, so that Windows runs none of its code on
the game's threads, and fails the build if anything linked into the DLL needs it.

The MinGW-w64 runtime always links its TLS support (tlssup): the directory `_tls_used`, the
index `_tls_index`, an empty template and two callbacks that the loader would call before
DllMain and on every thread start and exit in the game:
- `__dyn_tls_init` runs the dynamic initialisers of native thread-local variables (there are
  none) and, on process attach, lets the runtime's thread-key list (mingwthr) start taking
  key destructors;
- `__dyn_tls_dtor` runs those key destructors when a thread ends, and frees the list when the
  DLL unloads.
Without the directory the list never starts: key registrations succeed but are not kept. The
one key destructor allowed in the DLL is that of emulated TLS (libgcc), whose key holds the
C++ exception state (also read by the file streams) of each thread that runs the plug-in's
code: the script's thread alone, which ends with the game. The destructor would free that
small block when the thread ends; now at most that block stays behind. The runtime's
start-up still calls `__dyn_tls_init` itself, for the loading thread inside the DLL's entry
point before DllMain, where it finds nothing to do.

Native TLS would break: code reading `_tls_index` would get slot 0, the game's own; and any
other thread key (thread-local objects with destructors make one) would lose its destructor.
So this refuses, and the build fails, if the linker map shows that anything references
`_tls_index`, creates a thread key or registers a key destructor beyond the runtime's own
use, puts content into the TLS template, or adds a TLS callback or initialiser (`.CRT$XL*`,
`.CRT$XD*`). The map also has to describe this very image. Only headers change: the
directory entry is cleared and the section that held the template is named ".data".
"""
import pathlib
import re
import sys

from pe_image import TLS_DIRECTORY, PeImage

INPUT_SECTION = re.compile(r"^ (\.\S+)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+))?$")
WRAPPED_REST = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+)$")
SYMBOL = re.compile(r"^\s+0x([0-9a-f]+)\s+(\S+)$")
TLS_SECTIONS = re.compile(r"^\.tls|^\.CRT\$X[LD]")
# What needs the directory, by symbol: the only runtime objects that may refer to it.
ALLOWED_REFERENCES = {
    "_tls_index": (),
    "__gthr_win32_key_create": (),
    "__mingwthr_key_dtor": ("emutls.o", "gthr-win32.o"),
    "___w64_mingwthr_add_key_dtor": ("tlsmthread.o",),
}


def member(file: str, names) -> bool:
    """Whether a map's file is one of these runtime objects (an archive member)."""
    return any(file.endswith(f"({name})") or file.endswith(f"-{name})") for name in names)


def read_map(path: str):
    """The map's input sections (name, size, file), its symbol addresses, and the files
    listed for each symbol in its cross reference table (the definition first)."""
    lines = pathlib.Path(path).read_text().splitlines()
    try:
        start = lines.index("Linker script and memory map")
        cref = lines.index("Cross Reference Table")
    except ValueError:
        raise ValueError(f"{path}: not a linker map with a cross reference table (--cref)")
    sections, symbols = [], {}
    memory_map = iter(lines[start:cref])
    for line in memory_map:
        section = INPUT_SECTION.match(line)
        if section and section.group(2) is None:  # a long name: the rest is on the next line
            if rest := WRAPPED_REST.match(next(memory_map, "")):
                sections.append((section.group(1), int(rest.group(2), 16), rest.group(3)))
        elif section:
            sections.append((section.group(1), int(section.group(3), 16), section.group(4)))
        elif symbol := SYMBOL.match(line):
            symbols[symbol.group(2)] = int(symbol.group(1), 16)
    files, name = {}, None
    for line in lines[cref + 1:]:
        if not line.strip() or line.startswith("Symbol "):
            continue
        if not line[0].isspace():
            name, _, file = line.partition(" ")
            files[name] = [file.strip()] if file.strip() else []
        elif name is not None:
            files[name].append(line.strip())
    return sections, symbols, files


def native_tls_users(sections, files):
    users = [f"{file} references {symbol}" for symbol, allowed in ALLOWED_REFERENCES.items()
             for file in files.get(symbol, [])[1:] if not member(file, allowed)]
    users += [f"{file} puts {size} bytes into {name}" for name, size, file in sections
              if TLS_SECTIONS.match(name) and size and not member(file, ["tlssup.o"])]
    return users


def main(dll_path: str, map_path: str) -> int:
    try:
        dll = PeImage(dll_path)
        sections, symbols, files = read_map(map_path)
    except ValueError as e:
        print(e, file=sys.stderr)
        return 1
    users = native_tls_users(sections, files)
    if users:
        print(f"{dll_path} needs the TLS directory that this step would drop:",
              *users, sep="\n  ", file=sys.stderr)
        return 1
    rva, size = dll.directory(TLS_DIRECTORY)
    if rva == 0 and size == 0:
        return 0
    start, end, _, _, zero_fill = dll.unpack_at_rva("<QQQQI", rva)
    if (start, end) != (symbols.get("_tls_start"), symbols.get("_tls_end")) or zero_fill:
        print(f"{map_path} does not describe the TLS template of {dll_path}", file=sys.stderr)
        return 1
    dll.drop_directory(TLS_DIRECTORY, b".tls", b".data")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
