// The recording's file on Windows: shared for reading, writing and deleting, so that the
// player (or anything else) can still read it, and remove it or its folder, while it is open.
#include <windows.h>

#include "src/host/recording_file.h"

namespace offhand::recorder {

RecordingFile createRecordingFile(const char* path) noexcept {
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? noRecordingFile : reinterpret_cast<RecordingFile>(file);
}

bool writeRecordingFile(RecordingFile file, const char* bytes, std::size_t size) noexcept {
    const auto handle = reinterpret_cast<HANDLE>(file);
    while (size > 0) {
        const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!WriteFile(handle, bytes, piece, &put, nullptr) || put == 0) {
            return false;
        }
        bytes += put;
        size -= put;
    }
    return true;
}

void closeRecordingFile(RecordingFile file) noexcept {
    CloseHandle(reinterpret_cast<HANDLE>(file));
}

}  // namespace offhand::recorder
