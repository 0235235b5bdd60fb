// The game double: the script host's six operations, backed by a recorded trace and a
// small game world, and the frame driver that runs every registered script.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "sim/game_world.h"
#include "sim/host_call.h"
#include "sim/script_context.h"
#include "sim/sim_api.h"
#include "src/host/host_api.h"

namespace sim {

struct RegisteredScript {
    HINSTANCE module = nullptr;
    void (*entry)() = nullptr;
    ScriptContext* context = nullptr;  // from its first frame on; null: started anew
};

// What follows the plug-in's doings and may answer them instead of the world: a replay
// (replay_host.h), handed the double that it follows.
class CallFollower {
  public:
    // The answer to give instead of the world's; nothing where the world answers.
    virtual std::optional<ResultSlots> answer(const HostCall& call) const = 0;
    // Holds a doing (native, load, save, wait) against what is followed and moves past it, unless
    // it is not the one that comes next there.
    virtual void follow(const HostCall& call) = 0;
    // A doing was not the one that came next: the frame ends with it, and so does the trace.
    virtual bool left() const = 0;

  protected:
    ~CallFollower() = default;
};

struct GameDouble {
    GameWorld world;
    std::vector<HostCall> trace;
    bool recording = true;    // off for long runs that only watch
    bool fileEvents = false;  // the state file's loads and saves too (see state_file_watch.h)
    std::function<void(const HostCall&)> observer;  // sees every call, recorded or not
    CallFollower* follower = nullptr;               // a replay, for the frames that it answers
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
