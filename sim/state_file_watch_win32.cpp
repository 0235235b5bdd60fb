// Windows tells of changes in a folder only after the fact and never of reads: a save shows as
// a new write time or size of the state file at the next host call, and a load as a moved
// access time there, where the file system keeps access times.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "sim/state_file_watch.h"
#include "src/persistence/holster_state_file.h"

namespace sim {
namespace {

constexpr const char* filePath = offhand::holsterStatePath;

struct Stamp {
    bool exists = false;
    DWORD writtenLow = 0;
    DWORD writtenHigh = 0;
    DWORD sizeLow = 0;
    DWORD sizeHigh = 0;
    bool operator==(const Stamp&) const = default;
};

// A read is seen by the file's last access time: set long past after every look, it moves at
// the next read where the file system keeps access times (Linux by default, under wine).
constexpr FILETIME agedAccess{0xC89DC000, 0x01C07385};  // 2001-01-01

std::optional<Stamp> known;  // none until watching starts

// The file's stamp, and its last access time where `accessed` is given.
Stamp stampOf(const char* path, FILETIME* accessed = nullptr) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {};
    }
    if (accessed != nullptr) {
        *accessed = data.ftLastAccessTime;
    }
    return {true, data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime,
            data.nFileSizeLow, data.nFileSizeHigh};
}

bool setAccess(const char* path, const FILETIME& time) {
    const HANDLE file = CreateFileA(path, FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool set = SetFileTime(file, nullptr, &time, nullptr) != 0;
    CloseHandle(file);
    return set;
}

bool readSinceAged(const char* path) {
    FILETIME accessed{};
    return stampOf(path, &accessed).exists && CompareFileTime(&accessed, &agedAccess) != 0;
}

std::string fileBytes() {
    std::ifstream in(filePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether this file system moves the access time at a read: tried once on a file of its own.
bool readsVisible() {
    static const bool visible = [] {
        char folder[MAX_PATH];
        char path[MAX_PATH];
        if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "ohw", 0, path) == 0) {
            return false;
        }
        { std::ofstream(path, std::ios::binary) << "read me"; }
        bool moved = false;
        if (setAccess(path, agedAccess)) {
            std::ifstream(path, std::ios::binary).get();
            moved = readSinceAged(path);
        }
        DeleteFileA(path);
        return moved;
    }();
    return visible;
}

void ageAccess() {
    if (readsVisible()) {
        setAccess(filePath, agedAccess);
    }
}

}  // namespace

bool stateFileEventsVisible() {
    return readsVisible();
}

void skipStateFileEvents() {
    known = stampOf(filePath);
    ageAccess();
}

std::vector<HostCall> takeStateFileEvents() {
    if (!known) {
        return {};
    }
    const Stamp now = stampOf(filePath);
    if (now == *known) {
        if (!now.exists || !readsVisible() || !readSinceAged(filePath)) {
            return {};
        }
        const HostCall read = fileEvent(HostCall::Type::fileRead, fileBytes());
        ageAccess();  // our own read too
        return {read};
    }
    // A new file (a save replaces it) has a new access time of its own: a read before the save
    // in the same stretch is not told apart.
    known = now;
    if (!now.exists) {
        return {};
    }
    const HostCall write = fileEvent(HostCall::Type::fileWrite, fileBytes());
    ageAccess();
    return {write};
}

}  // namespace sim
