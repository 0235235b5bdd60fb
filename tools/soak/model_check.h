// The frame model beside the plug-in: what the game double will answer, handed to the model, and
// the plug-in's recorded calls and file events compared with what the model expects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/frame_model.h"
#include "sim/game_world.h"
#include "sim/host_call.h"

namespace soak {

// One event as the trace holds a call, for writing it out as the trace writes the plug-in's: a
// text's or a buffer's slot holds 0, as no address stands for it. An event carries only what its
// kind needs, and so does the call.
inline sim::HostCall asHostCall(const frame_model::Event& e) {
    using Kind = frame_model::Event::Kind;
    using Type = sim::HostCall::Type;
    using Slot = frame_model::Slot;
    sim::HostCall call;
    call.type = e.kind == Kind::native     ? Type::native
                : e.kind == Kind::wait     ? Type::scriptWait
                : e.kind == Kind::fileRead ? Type::fileRead
                                           : Type::fileWrite;
    call.hash = e.hash;
    call.waitTime = e.waitTime;
    call.bytes = e.bytes;
    for (const Slot& slot : e.slots) {
        call.args.push_back(slot.kind == Slot::Kind::value ? slot.value : 0);
        call.strings.push_back(slot.kind == Slot::Kind::text ? slot.text : "");
    }
    return call;
}

// The answers the double gives at the top of a frame or a start-up, as the model takes them; a
// frame's prompts are those that `start` made.
frame_model::StartWorld startWorldOf(const sim::GameWorld& world);
frame_model::FrameWorld frameWorldOf(sim::GameWorld& world, const frame_model::StartWorld& start);
// The state file and its folder as they stand in the current folder.
frame_model::StateFile stateFileOnDisk();

// The state file in words ("no folder", "a folder in its place", "\"0 1 1\", unwritable").
std::string describe(const frame_model::StateFile& file);

// Where the plug-in first differs from the model, with both sides around that place, one call
// per line; nothing when they agree.
std::optional<std::string> firstDifference(const std::vector<frame_model::Event>& expected,
                                           const std::vector<sim::HostCall>& actual);

// The state file's bytes as the model has them and as they are on disk; nothing when they agree.
std::optional<std::string> fileDifference(const frame_model::StateFile& expected);

}  // namespace soak
