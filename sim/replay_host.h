// The host of a replay: the plug-in's calls in a frame are answered from a recorded frame, and
// the state file holds at each recorded load what the recorded game's file held there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/host_call.h"
#include "sim/sim_api.h"

namespace sim {

// One thing that a recorded frame holds, in the order in which it happened.
struct RecordedEvent {
    enum class Type { native, load, save, wait };
    Type type = Type::native;
    std::uint64_t hash = 0;            // native
    std::vector<std::uint64_t> args;   // slots; a buffer as 1, 2, ... for its first, second address
    std::vector<std::string> strings;  // the text of each string argument, "" for the others
    bool answered = false;             // a native with a result
    ResultSlots answer{};
    std::optional<std::string> bytes;  // load: what the file held (none: it did not open);
                                       // save: what the plug-in asked to be written
    int line = 0;                      // where the recording tells it
};
using RecordedFrame = std::vector<RecordedEvent>;

// For the next frame: the plug-in's k-th native call gets the answer of the frame's k-th
// recorded native when it is the same native (otherwise, and beyond the recording, the world
// answers), and the state file holds each recorded load's bytes when the plug-in reads it:
// they are put there before the frame, or right after the recorded native before the load.
// The frame must stay alive until the frame has run; null ends the replay.
SIM_API void replayFrame(const RecordedFrame* frame);

// After each native call has been recorded: the loads that follow it in the recording.
void replayAfterNative();

}  // namespace sim
