// The recording's file on Windows: shared for reading, writing and deleting, so that the
// player (or anything else) can still read it, and remove it or its folder, while it is open.
#include <windows.h>

#include "src/platform/recording_file.h"
#include "src/platform/write_all.h"

namespace offhand::platform {

RecordingFile createRecordingFile(const char* path) noexcept {
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? noRecordingFile : reinterpret_cast<RecordingFile>(file);
}

bool writeRecordingFile(RecordingFile file, const char* bytes, std::size_t size) noexcept {
    return platform::writeAll(file, bytes, size) == size;
}

void closeRecordingFile(RecordingFile file) noexcept {
    CloseHandle(reinterpret_cast<HANDLE>(file));
}

}  // namespace offhand::platform
