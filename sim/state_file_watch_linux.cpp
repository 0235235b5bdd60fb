// The state file's loads and saves on Linux: inotify queues each read, write and rename in
// Tandrel before the call that made it returns, so draining the queue at every host call
// puts them in order among the calls.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "sim/state_file_watch.h"
#include "src/persistence/holster_state_file.h"

namespace sim {
namespace {

constexpr const char* filePath = offhand::holsterStatePath;
constexpr std::string_view fileName =
    std::string_view(filePath).substr(std::string_view(filePath).rfind('/') + 1);
// Opening for writing without writing (a probe) is no save; a truncation or write is.
constexpr std::uint32_t watchedEvents = IN_MODIFY | IN_MOVED_TO | IN_CLOSE_NOWRITE | IN_ONLYDIR;

struct Watch {
    int queue = -1;
    int folder = -1;                   // watch of the current state folder; -1 while there is none
    std::optional<std::string> known;  // the file's bytes when last looked at
};

Watch watch;

std::optional<std::string> fileBytes() {
    struct stat info {};
    if (stat(filePath, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::ifstream in(filePath, std::ios::binary);
    if (!in.is_open()) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The masks of the state file's queued events, until the queue is empty.
std::vector<std::uint32_t> drain(Watch& w) {
    std::vector<std::uint32_t> seen;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t got = read(w.queue, buffer.data(), buffer.size());
        if (got <= 0) {
            return seen;
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof event;
            if (event.wd == w.folder && (event.mask & IN_IGNORED) != 0) {
                w.folder = -1;  // the folder went away
            } else if (event.wd == w.folder && (event.mask & IN_ISDIR) == 0 && event.len > 0 &&
                       std::string_view(name) == fileName) {
                seen.push_back(event.mask);
            }
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

}  // namespace

bool stateFileEventsVisible() {
    return true;
}

void skipStateFileEvents() {
    if (watch.queue < 0) {
        watch.queue = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch.queue < 0) {
            return;
        }
    }
    const int folder = inotify_add_watch(watch.queue, offhand::holsterStateFolder, watchedEvents);
    if (watch.folder >= 0 && watch.folder != folder) {
        inotify_rm_watch(watch.queue, watch.folder);
    }
    watch.folder = folder;
    watch.known = fileBytes();
    drain(watch);  // our own look, and whatever came before
}

std::vector<HostCall> takeStateFileEvents() {
    std::vector<HostCall> events;
    if (watch.queue < 0 || watch.folder < 0) {
        return events;
    }
    const std::vector<std::uint32_t> seen = drain(watch);
    if (seen.empty()) {
        return events;
    }
    // The plug-in is not running now, so the file holds what it last read or wrote; only a read
    // before a write in the same stretch needs the bytes of the last look.
    const std::optional<std::string> now = fileBytes();
    drain(watch);  // our own read
    const bool writes = std::ranges::any_of(
        seen, [](std::uint32_t mask) { return (mask & (IN_MODIFY | IN_MOVED_TO)) != 0; });
    bool written = false;
    for (const std::uint32_t mask : seen) {
        if ((mask & (IN_MODIFY | IN_MOVED_TO)) != 0) {
            written = true;
        } else if ((mask & IN_CLOSE_NOWRITE) != 0) {
            events.push_back(fileEvent(HostCall::Type::fileRead,
                                       (writes && !written ? watch.known : now).value_or("")));
        }
    }
    if (writes) {
        events.push_back(fileEvent(HostCall::Type::fileWrite, now.value_or("")));
    }
    watch.known = now;
    return events;
}

}  // namespace sim
