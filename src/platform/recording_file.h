// The recording's file, as the platform opens and writes it: made anew, written in whole
// pieces, and shared so that nothing else's use of the folder meets it (on Windows it may be
// read, written and deleted while open, so that the Tandrel folder can still be removed).
#pragma once

#include <cstddef>
#include <cstdint>

namespace offhand::platform {

using RecordingFile = std::intptr_t;
inline constexpr RecordingFile noRecordingFile = -1;

// Makes the file anew (an earlier one is cut), or noRecordingFile where it cannot be made.
RecordingFile createRecordingFile(const char* path) noexcept;
// The whole text, or false (a full disk, a failing device).
bool writeRecordingFile(RecordingFile file, const char* bytes, std::size_t size) noexcept;
void closeRecordingFile(RecordingFile file) noexcept;

}  // namespace offhand::platform
