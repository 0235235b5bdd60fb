// File access on Windows, where the plug-in runs.
#include "host/file_access.h"

#include <windows.h>

namespace offhand::files {

namespace {

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a new file takes over; read-only never comes up, since such a file is not written.
constexpr DWORD keptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool notFound(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool writeAll(HANDLE file, const char* bytes, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

DWORD linkCount(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file, &info) ? info.nNumberOfLinks : 0;
}

}  // namespace

WriteProbe probeForWrite(const char* path) noexcept {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {notFound(GetLastError()) ? WriteTarget::missing : WriteTarget::refused, {}};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {WriteTarget::refused, {}};
    }
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // A link to nothing yet: the plain write makes the file it names.
        return {link && notFound(GetLastError()) ? WriteTarget::inPlace : WriteTarget::refused, {}};
    }
    const DWORD links = linkCount(file);
    CloseHandle(file);
    if (link || links != 1) {
        return {WriteTarget::inPlace, {}};
    }
    // A file that takes writes but refuses reads has permissions of its own, which a new
    // file would not get.
    const HANDLE reader = CreateFileA(path, GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (reader == INVALID_HANDLE_VALUE) {
        return {WriteTarget::inPlace, {}};
    }
    CloseHandle(reader);
    return {WriteTarget::replaceable, {true, attributes & keptAttributes, 0, 0}};
}

bool removeEntry(const char* path) noexcept {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return notFound(GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return RemoveDirectoryA(path) != 0;  // a link to a folder goes, not the folder
    }
    if (DeleteFileA(path)) {
        return true;
    }
    // A read-only file loses the attribute first, but only one with no other name: the
    // attribute belongs to the file, and so to its names elsewhere.
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    const HANDLE file =
        CreateFileA(path, FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD links = linkCount(file);
    CloseHandle(file);
    return links == 1 && SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY) &&
           DeleteFileA(path);
}

NewFileWrite writeNewFile(const char* path, const char* bytes, std::size_t size,
                          const FileKeep& keep) noexcept {
    const DWORD attributes = FILE_ATTRIBUTE_ARCHIVE | (keep.known ? keep.mode & keptAttributes : 0);
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return NewFileWrite::notCreated;
    }
    if (writeAll(file, bytes, size) && FlushFileBuffers(file)) {
        if (CloseHandle(file)) {
            return NewFileWrite::written;
        }
        DeleteFileA(path);
        return NewFileWrite::failed;
    }
    // Gone with the handle: exactly the file made here, whatever has the name by now.
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
    CloseHandle(file);
    return NewFileWrite::failed;
}

bool replaceFile(const char* from, const char* to) noexcept {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool writeInPlace(const char* path, const char* bytes, std::size_t size) noexcept {
    // OPEN_ALWAYS, not CREATE_ALWAYS: Windows refuses to make a hidden or system file anew.
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, shareAll, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (SetEndOfFile(file) && writeAll(file, bytes, size)) {
        FlushFileBuffers(file);
    }
    CloseHandle(file);
    return true;
}

}  // namespace offhand::files
