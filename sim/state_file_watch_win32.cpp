// Windows tells of changes in a folder only after the fact and never of reads: a save shows as
// a new write time or size of the state file at the next host call, and loads are not seen.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <optional>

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

std::optional<Stamp> known;  // none until watching starts

Stamp stampNow() {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(filePath, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {};
    }
    return {true, data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime,
            data.nFileSizeLow, data.nFileSizeHigh};
}

}  // namespace

bool stateFileEventsVisible() {
    return false;
}

void skipStateFileEvents() {
    known = stampNow();
}

std::vector<HostCall> takeStateFileEvents() {
    if (!known) {
        return {};
    }
    const Stamp now = stampNow();
    if (now == *known) {
        return {};
    }
    known = now;
    if (!now.exists) {
        return {};
    }
    HostCall write;
    write.type = HostCall::Type::fileWrite;
    std::ifstream in(filePath, std::ios::binary);
    write.bytes.assign(std::istreambuf_iterator<char>(in), {});
    return {write};
}

}  // namespace sim
