// Writing a whole buffer to an open file: the one write loop that the save and the recording
// share, one implementation per platform (write_all_posix.cpp, write_all_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace offhand::platform {

// A file descriptor (POSIX) or a HANDLE (Windows), as an integer.
using FileHandle = std::intptr_t;

// How many of the bytes landed: all of them, or fewer where the disk or the device refused the
// rest (a full disk, a failing device). An interrupted write is taken up again.
std::size_t writeAll(FileHandle file, const char* bytes, std::size_t size) noexcept;

}  // namespace offhand::platform
