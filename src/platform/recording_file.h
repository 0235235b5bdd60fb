// The recording's file, as the platform opens and writes it: made anew where nothing but an
// earlier recording has its name, written in whole pieces, and shared so that nothing else's use of
// the folder meets it (on Windows it may be read, written and deleted while open, so that the
// Tandrel folder can still be removed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "src/platform/write_all.h"

namespace offhand::platform {

using RecordingFile = FileHandle;  // written with writeAll
inline constexpr RecordingFile noRecordingFile = -1;

// What had the recording's name when the recorder came to make its file, as the save's file
// access (file_access.h) sees a name: no link is followed, and a file that has another name too
// is not the recording's to write.
enum class RecordingName {
    own,      // nothing, or an earlier recording (one name, no link): the file is made anew
    taken,    // a link, one of a file's several names, or no file (a device): never written
    refused,  // it does not open for writing (a folder, a read-only file, no Tandrel folder)
};

struct RecordingOpen {
    RecordingName name = RecordingName::refused;
    // own: the file, empty. taken: an empty file of its own in the name's place, to say why in,
    // where the name could go without what it led to going too (a link itself, one name of
    // several); otherwise none.
    RecordingFile file = noRecordingFile;
};

// Opens the recording's file at the script's start (recording_name.cpp).
RecordingOpen openRecordingFile(const char* path) noexcept;

// The platform's two opens that openRecordingFile takes, neither through a link nor waiting on
// what is no file: a new file where nothing has the name, and an earlier recording cut to zero.
RecordingFile createNewRecordingFile(const char* path) noexcept;
RecordingFile reopenRecordingFile(const char* path) noexcept;
// Cuts the file back to its first `size` bytes (what an unfinished write left after them goes).
void cutRecordingFile(RecordingFile file, std::uint64_t size) noexcept;
void closeRecordingFile(RecordingFile file) noexcept;

// The bytes that a program may still write on the disk that holds the file at `path`, as the
// file system reports them; nothing where it does not say.
std::optional<std::uint64_t> freeDiskSpace(const char* path) noexcept;

}  // namespace offhand::platform
