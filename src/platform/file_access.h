// The few file-system operations a safe save needs beyond the standard streams, one
// implementation per platform (file_access_posix.cpp, file_access_win32.cpp). Paths are
// relative, ASCII, with forward slashes. Nothing here reports, logs or throws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace offhand::files {

// What a save may do with the file at a path.
enum class WriteTarget {
    missing,      // nothing there: a new file may take the name
    replaceable,  // a writable file with one name that a new file can stand in for
    inPlace,      // writable, but a link, or a file a new one could not stand in for
    refused,      // there, but it does not open for writing (read-only, locked, a folder)
};

// What a new file needs to stand in for the old one: its mode and owner, or its attributes.
struct FileKeep {
    bool known = false;
    std::uint32_t mode = 0;  // POSIX permission bits, or Windows attributes
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

struct WriteProbe {
    WriteTarget target = WriteTarget::refused;
    FileKeep keep;
};

// Opens the file for writing without cutting it (write access only, everything shared).
WriteProbe probeForWrite(const char* path) noexcept;

// Removes whatever has the name (a file, a link itself, an empty folder), never what a link
// names. True when nothing has the name afterwards.
bool removeEntry(const char* path) noexcept;

enum class NewFileWrite { written, notCreated, failed };

// Makes the name as a new file (never through a link, never over anything), gives it `keep`,
// writes the bytes, flushes them to the disk and closes it. `failed`: it was made but could not
// take the bytes, and is gone again.
NewFileWrite writeNewFile(const char* path, const char* bytes, std::size_t size,
                          const FileKeep& keep) noexcept;

// Puts `from` in the place of `to` in one step. False when refused; `from` is then still there.
bool replaceFile(const char* from, const char* to) noexcept;

// The plain write: opens the file for writing (made when missing, through a link, never made
// anew), cuts it to zero, writes, flushes and closes. False when it does not open.
bool writeInPlace(const char* path, const char* bytes, std::size_t size) noexcept;

}  // namespace offhand::files
