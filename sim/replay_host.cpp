// The replay's side of the host: each doing held against the recorded frame as it comes, the
// recorded answers, and the state file's bytes laid out before each recorded load.
#include "sim/replay_host.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "sim/game_double.h"
#include "sim/game_world.h"
#include "sim/state_file_watch.h"
#include "src/host/native_catalogue.h"
#include "src/persistence/holster_state_file.h"

namespace sim {
namespace {

namespace rec = offhand::recording;
using Type = rec::RecordedItem::Type;

// The file as the recorded load found it. What does not land (a full disk) is the run's own
// failure, kept in `fault`: the plug-in's frame then holds no answer of the recording's.
void placeStateFile(const GameDouble& game, ReplayedFrame& replay,
                    const std::optional<std::string>& bytes) {
    namespace fs = std::filesystem;
    errno = 0;
    std::error_code error;
    std::string failed;
    fs::create_directories(offhand::holsterStateFolder, error);
    if (error) {
        failed = "made: " + error.message();
    } else if (bytes) {
        std::ofstream out(offhand::holsterStatePath, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        out.close();
        if (!out) {
            failed = "written";
            if (errno != 0) {
                failed += ": " + std::generic_category().message(errno);
            }
        }
    } else if (fs::remove(offhand::holsterStatePath, error); error) {
        failed = "removed: " + error.message();
    }
    if (!failed.empty() && replay.fault.empty()) {
        replay.fault = std::string("the game folder's ") + offhand::holsterStatePath +
                       ", as the recording's load found it, could not be " + failed;
    }
    if (game.fileEvents) {
        skipStateFileEvents();  // the game's doing, not the plug-in's
    }
}

// The loads from `from` up to the next native.
void placeLoads(const GameDouble& game, ReplayedFrame& replay, const rec::RecordedFrame& frame,
                std::size_t from) {
    for (std::size_t i = from; i < frame.size() && frame[i].type != Type::native; ++i) {
        if (frame[i].type == Type::load) {
            placeStateFile(game, replay, frame[i].bytes);
        }
    }
}

// A load that the platform cannot show: every load where reads are not seen, and a file that
// did not open anywhere (no read happens).
bool unseen(const rec::RecordedItem& item) {
    return item.type == Type::load && (!stateFileEventsVisible() || !item.bytes);
}

bool sameItem(const rec::RecordedItem& recorded, const rec::RecordedItem& made) {
    if (recorded.type != made.type) {
        return false;
    }
    switch (recorded.type) {
        case Type::native:
            return made.call.info() != nullptr && sameRecordedCall(recorded.call, made.call);
        case Type::load:
        case Type::save:
            return recorded.bytes == made.bytes;
        case Type::wait:
            return recorded.waitTime == made.waitTime;
    }
    return false;
}

}  // namespace

ReplayHost::ReplayHost(GameDouble& game) : game_(game) {}

ReplayHost::~ReplayHost() {
    if (game_.follower == this) {
        game_.follower = nullptr;
    }
}

void ReplayHost::replayFrame(const rec::RecordedFrame* frame, bool complete) {
    replay_ = ReplayedFrame{};
    replay_.recorded = frame;
    replay_.complete = complete;
    game_.follower = frame != nullptr ? this : nullptr;
    if (frame != nullptr) {
        placeLoads(game_, replay_, *frame, 0);
    }
}

std::optional<rec::RecordedItem> recordedItemOf(const HostCall& call) {
    rec::RecordedItem item;
    switch (call.type) {
        case HostCall::Type::native:
            item.call = call;
            return item;
        case HostCall::Type::fileRead:
        case HostCall::Type::fileWrite:
            item.type = call.type == HostCall::Type::fileRead ? Type::load : Type::save;
            item.bytes = call.bytes;
            return item;
        case HostCall::Type::scriptWait:
            item.type = Type::wait;
            item.waitTime = call.waitTime;
            return item;
        default:
            return std::nullopt;
    }
}

std::size_t nextFollowedItem(const ReplayedFrame& replay) {
    std::size_t at = replay.next;
    while (replay.recorded != nullptr && at < replay.recorded->size() &&
           unseen((*replay.recorded)[at])) {
        ++at;
    }
    return at;
}

std::optional<ResultSlots> ReplayHost::answer(const HostCall& call) const {
    if (replay_.recorded == nullptr || replay_.left) {
        return std::nullopt;
    }
    const rec::RecordedFrame& frame = *replay_.recorded;
    const std::size_t at = nextFollowedItem(replay_);
    if (at == frame.size() || frame[at].type != Type::native) {
        return std::nullopt;
    }
    const offhand::NativeCall& recorded = frame[at].call;
    if (recorded.hash != call.hash || !offhand::hasAnswer(offhand::resultOf(recorded.info()))) {
        return std::nullopt;
    }
    return ResultSlots{recorded.answer[0], recorded.answer[1], recorded.answer[2]};
}

void ReplayHost::follow(const HostCall& call) {
    const std::optional<rec::RecordedItem> made = recordedItemOf(call);
    if (replay_.recorded == nullptr || replay_.left || !made) {
        return;
    }
    const rec::RecordedFrame& frame = *replay_.recorded;
    replay_.next = nextFollowedItem(replay_);
    if (replay_.next == frame.size() || !sameItem(frame[replay_.next], *made)) {
        replay_.left = true;
        return;
    }
    ++replay_.next;
    if (made->type == Type::native) {
        placeLoads(game_, replay_, frame, replay_.next);
    }
}

}  // namespace sim
