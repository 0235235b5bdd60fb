// The recording's file, as the platform opens and writes it: made anew, written in whole
// pieces, and shared so that nothing else's use of the folder meets it (on Windows it may be
// read, written and deleted while open, so that the Tandrel folder can still be removed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace offhand::platform {

using RecordingFile = std::intptr_t;
inline constexpr RecordingFile noRecordingFile = -1;

// Makes the file anew (an earlier one is cut), or noRecordingFile where it cannot be made.
RecordingFile createRecordingFile(const char* path) noexcept;
// The whole text, or false (a full disk, a failing device): then some of it may have landed.
bool writeRecordingFile(RecordingFile file, const char* bytes, std::size_t size) noexcept;
// Cuts the file back to its first `size` bytes (what an unfinished write left after them goes).
void cutRecordingFile(RecordingFile file, std::uint64_t size) noexcept;
void closeRecordingFile(RecordingFile file) noexcept;

// The bytes that a program may still write on the disk that holds the file at `path`, as the
// file system reports them; nothing where it does not say.
std::optional<std::uint64_t> freeDiskSpace(const char* path) noexcept;

}  // namespace offhand::platform
