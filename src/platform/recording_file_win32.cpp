// The recording's file on Windows: shared for reading, writing and deleting, so that the
// player (or anything else) can still read it, and remove it or its folder, while it is open.
#include <windows.h>

#include <cstring>
#include <string_view>

#include "src/platform/recording_file.h"

namespace offhand::platform {

namespace {

RecordingFile openShared(const char* path, DWORD disposition) {
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? noRecordingFile : reinterpret_cast<RecordingFile>(file);
}

}  // namespace

RecordingFile createNewRecordingFile(const char* path) noexcept {
    return openShared(path, CREATE_NEW);
}

RecordingFile reopenRecordingFile(const char* path) noexcept {
    return openShared(path, TRUNCATE_EXISTING);
}

void cutRecordingFile(RecordingFile file, std::uint64_t size) noexcept {
    const auto handle = reinterpret_cast<HANDLE>(file);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    if (SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)) {
        SetEndOfFile(handle);
    }
}

void closeRecordingFile(RecordingFile file) noexcept {
    CloseHandle(reinterpret_cast<HANDLE>(file));
}

std::optional<std::uint64_t> freeDiskSpace(const char* path) noexcept {
    // GetDiskFreeSpaceExA asks about a folder: the file's own, "." where the path has none.
    char folder[MAX_PATH] = ".";
    const std::size_t length = std::string_view(path).find_last_of("/\\");
    if (length != std::string_view::npos) {
        if (length + 2 > sizeof folder) {
            return std::nullopt;
        }
        std::memcpy(folder, path, length);
        folder[length] = '\\';
        folder[length + 1] = '\0';
    }
    ULARGE_INTEGER available;  // for this user, where quotas apply
    if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) {
        return std::nullopt;
    }
    return available.QuadPart;
}

}  // namespace offhand::platform
