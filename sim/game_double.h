// The game double: the script host's six operations, backed by a recorded trace and a
// small game world, and the frame driver that runs every registered script.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sim/game_world.h"
#include "sim/host_call.h"
#include "sim/replay_host.h"
#include "sim/script_context.h"
#include "sim/sim_api.h"
#include "src/host/host_api.h"

namespace sim {

struct RegisteredScript {
    HINSTANCE module = nullptr;
    void (*entry)() = nullptr;
    ScriptContext* context = nullptr;  // from its first frame on; null: started anew
};

struct GameDouble {
    GameWorld world;
    std::vector<HostCall> trace;
    bool recording = true;    // off for long runs that only watch
    bool fileEvents = false;  // the state file's loads and saves too (see state_file_watch.h)
    std::function<void(const HostCall&)> observer;  // sees every call, recorded or not
    ReplayedFrame replay;  // the recorded frame that a replay answers the next frame from
    std::vector<RegisteredScript> scripts;
    long long hostOperations = 0;  // every call of the six operations, each part of a native too
    long long framesRun = 0;
};

SIM_API GameDouble& gameDouble();
// A fresh world and trace, no scripts; a running script is abandoned.
SIM_API void resetGameDouble();
// Runs each registered script once per frame, in the order they registered, each on its own
// context until its wait; then the game advances. Returns the number of frames run (0 without
// a registered script).
SIM_API int runFrames(int count);
// The host calls every script's entry anew at the next frame, as after a reload of scripts.
SIM_API void restartScript();

// Calls recorded so far of one native, or of any native.
SIM_API std::vector<const HostCall*> nativeCalls(std::uint64_t hash);
SIM_API std::vector<const HostCall*> nativeCalls();

}  // namespace sim
