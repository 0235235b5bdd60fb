// File access on Windows, where the plug-in runs.
#include "src/platform/file_access.h"

#include <windows.h>

#include <cstring>

#include "src/platform/write_all.h"

namespace offhand::files {

namespace {

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a new file takes over. A read-only file that takes writes anyway (under wine run as
// root) is written in place instead: a new file would not be read-only, and Windows refuses
// to replace a read-only file.
constexpr DWORD keptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool notFound(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

DWORD linkCount(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file, &info) ? info.nNumberOfLinks : 0;
}

// Where an open handle leads, every link followed; false when the path does not fit.
constexpr DWORD longestPath = 1024;
bool finalPath(HANDLE handle, wchar_t (&path)[longestPath]) {
    const DWORD length = GetFinalPathNameByHandleW(handle, path, longestPath, FILE_NAME_NORMALIZED);
    return length > 0 && length < longestPath;
}

// True when the open file is its folder's entry of that name and not what a link of that name
// leads to. Windows marks its own links as reparse points; a link that the host system of a
// compatibility layer made (a Unix symbolic link under wine) shows only here.
bool isOwnEntry(HANDLE file, const char* path) {
    const char* slash = std::strrchr(path, '/');
    char folder[MAX_PATH];
    if (slash == nullptr || slash - path >= MAX_PATH) {
        return false;
    }
    std::memcpy(folder, path, static_cast<std::size_t>(slash - path));
    folder[slash - path] = '\0';
    const HANDLE dir = CreateFileA(folder, FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) {
        return false;
    }
    wchar_t filePath[longestPath];
    wchar_t dirPath[longestPath];
    const bool known = finalPath(file, filePath) && finalPath(dir, dirPath);
    CloseHandle(dir);
    if (!known) {
        return false;
    }
    // The file's path must be the folder's, a backslash and the name, letters in either case.
    const int dirLength = lstrlenW(dirPath);
    const wchar_t* name = filePath + dirLength + 1;
    if (lstrlenW(filePath) <= dirLength + 1 || filePath[dirLength] != L'\\' ||
        CompareStringOrdinal(filePath, dirLength, dirPath, dirLength, TRUE) != CSTR_EQUAL) {
        return false;
    }
    wchar_t expected[MAX_PATH];
    const int expectedLength = MultiByteToWideChar(CP_ACP, 0, slash + 1, -1, expected, MAX_PATH);
    return expectedLength > 0 && CompareStringOrdinal(name, -1, expected, -1, TRUE) == CSTR_EQUAL;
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
    const bool ownEntry = isOwnEntry(file, path);
    CloseHandle(file);
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (link || links != 1 || !ownEntry || readOnly) {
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
    // Under wine a Unix link looks like what it leads to, and deleting it deletes that: only
    // the folder's own entry, or a link that Windows marks as one, may go.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        const HANDLE entry = CreateFileA(path, FILE_READ_ATTRIBUTES, shareAll, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        const bool own = entry != INVALID_HANDLE_VALUE && isOwnEntry(entry, path);
        if (entry != INVALID_HANDLE_VALUE) {
            CloseHandle(entry);
        }
        if (!own) {
            return false;
        }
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
    if (platform::writeAll(reinterpret_cast<platform::FileHandle>(file), bytes, size) == size &&
        FlushFileBuffers(file)) {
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
    if (SetEndOfFile(file) &&
        platform::writeAll(reinterpret_cast<platform::FileHandle>(file), bytes, size) == size) {
        FlushFileBuffers(file);
    }
    CloseHandle(file);
    return true;
}

}  // namespace offhand::files
