// The replay's side of the host: answers by position in the frame, and the state file's bytes
// laid out before each recorded load.
#include "sim/replay_host.h"

#include <filesystem>
#include <fstream>

#include "sim/game_double.h"
#include "sim/native_catalogue.h"
#include "sim/state_file_watch.h"

namespace sim {
namespace {

struct Replay {
    const RecordedFrame* frame = nullptr;
    std::vector<std::size_t> natives;  // where in the frame each recorded native stands
    std::size_t calls = 0;             // the plug-in's native calls in this frame so far
};

Replay& replay() {
    static Replay r;
    return r;
}

void placeStateFile(const std::optional<std::string>& bytes) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::create_directories("Tandrel", ignored);
    if (bytes) {
        std::ofstream out("Tandrel/donotedit.dat", std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    } else {
        fs::remove("Tandrel/donotedit.dat", ignored);
    }
    if (gameDouble().fileEvents) {
        skipStateFileEvents();  // the game's doing, not the plug-in's
    }
}

// The bytes that the plug-in must not read carry the pattern that the world's answers carry.
ResultSlots withUnreadBytes(ResultSlots answer, const NativeInfo& native) {
    constexpr std::uint64_t unusedBits = 0xDEADBEEF00000000;
    constexpr std::uint64_t unusedSlot = 0xDEADBEEFDEADBEEF;
    const auto word = [&](std::uint64_t slot) { return unusedBits | (slot & 0xFFFFFFFF); };
    switch (native.result) {
        case Kind::text:
            return {answer[0], unusedSlot, unusedSlot};
        case Kind::position:
            return {word(answer[0]), word(answer[1]), word(answer[2])};
        default:
            return {word(answer[0]), unusedSlot, unusedSlot};
    }
}

// The loads from `from` up to the next native.
void placeLoads(std::size_t from) {
    const RecordedFrame& frame = *replay().frame;
    for (std::size_t i = from; i < frame.size() && frame[i].type != RecordedEvent::Type::native;
         ++i) {
        if (frame[i].type == RecordedEvent::Type::load) {
            placeStateFile(frame[i].bytes);
        }
    }
}

}  // namespace

void replayFrame(const RecordedFrame* frame) {
    Replay& r = replay();
    r = Replay{};
    GameWorld& world = gameDouble().world;
    if (frame == nullptr) {
        world.givenResult = nullptr;
        return;
    }
    r.frame = frame;
    for (std::size_t i = 0; i < frame->size(); ++i) {
        if ((*frame)[i].type == RecordedEvent::Type::native) {
            r.natives.push_back(i);
        }
    }
    placeLoads(0);
    world.givenResult = [](const HostCall& call) -> std::optional<ResultSlots> {
        const Replay& now = replay();
        if (now.frame == nullptr || now.calls >= now.natives.size()) {
            return std::nullopt;
        }
        const RecordedEvent& recorded = (*now.frame)[now.natives[now.calls]];
        if (recorded.hash != call.hash || !recorded.answered) {
            return std::nullopt;
        }
        return withUnreadBytes(recorded.answer, *findNative(call.hash));
    };
}

void replayAfterNative() {
    Replay& r = replay();
    if (r.frame == nullptr) {
        return;
    }
    if (r.calls < r.natives.size()) {
        placeLoads(r.natives[r.calls] + 1);
    }
    ++r.calls;
}

}  // namespace sim
