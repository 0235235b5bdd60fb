// The host's operations as the plug-in imports them, and the frame driver.
#include "sim/game_double.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sim/script_context.h"
#include "sim/state_file_watch.h"
#include "src/host/native_catalogue.h"

namespace sim {

GameDouble& gameDouble() {
    static GameDouble instance;
    return instance;
}

namespace {

HostCall pending;
ResultSlots resultBuffer{};
HINSTANCE runningModule = nullptr;  // the module whose script is being resumed

bool leftFollowed(const GameDouble& d) {
    return d.follower != nullptr && d.follower->left();
}

// A doing of the plug-in: seen, traced, and in a replay held against the recorded frame.
void recordOne(GameDouble& d, HostCall call) {
    call.script = runningModule;
    if (d.observer) {
        d.observer(call);
    }
    // In a replay the trace ends with the doing that left the recorded frame.
    const bool leftBefore = leftFollowed(d);
    if (d.follower != nullptr) {
        d.follower->follow(call);
    }
    if (d.recording && !leftBefore) {
        d.trace.push_back(std::move(call));
    }
}

// What the plug-in did to the state file since the last host call comes before this call.
void recordFileEvents(GameDouble& d) {
    if (d.fileEvents) {
        for (HostCall& event : takeStateFileEvents()) {
            recordOne(d, std::move(event));
        }
    }
}

void record(HostCall call) {
    GameDouble& d = gameDouble();
    recordFileEvents(d);
    recordOne(d, std::move(call));
}

// A replayed frame ends at the first doing that its recording does not hold: the script is
// not resumed past it (runFrames abandons it), so that no frame runs on without bound.
void endFrameIfLeft() {
    if (leftFollowed(gameDouble()) && insideScript()) {
        yieldToHost();
    }
}

void dropScripts(GameDouble& d) {
    for (RegisteredScript& script : d.scripts) {
        dropScript(std::exchange(script.context, nullptr));
    }
}

// One script's turn in a frame: started where it has no context (or its entry returned), then
// resumed until its wait.
void runScript(GameDouble& d, std::size_t index) {
    RegisteredScript& script = d.scripts[index];
    if (script.context == nullptr || scriptFinished(script.context)) {
        dropScript(script.context);
        script.context = startScript(script.entry);
    }
    ScriptContext* const context = script.context;
    runningModule = script.module;
    resumeScript(context);
    runningModule = nullptr;
    if (leftFollowed(d)) {
        // The script may have unregistered meanwhile, which dropped its context.
        for (RegisteredScript& still : d.scripts) {
            if (still.context == context) {
                abandonScript(std::exchange(still.context, nullptr));
            }
        }
    }
}

}  // namespace

void resetGameDouble() {
    dropScripts(gameDouble());
    gameDouble() = GameDouble{};
    pending = HostCall{};
}

int runFrames(int count) {
    GameDouble& d = gameDouble();
    int ran = 0;
    for (; ran < count && !d.scripts.empty(); ++ran) {
        if (d.fileEvents) {
            skipStateFileEvents();  // the game's and the test's doings between frames
        }
        // By index: a script may register or unregister one while it runs.
        for (std::size_t i = 0; i < d.scripts.size(); ++i) {
            runScript(d, i);
        }
        d.world.endFrame();
        ++d.framesRun;
    }
    return ran;
}

void restartScript() {
    dropScripts(gameDouble());
}

std::vector<const HostCall*> nativeCalls(std::uint64_t hash) {
    std::vector<const HostCall*> calls = nativeCalls();
    std::erase_if(calls, [&](const HostCall* call) { return call->hash != hash; });
    return calls;
}

std::vector<const HostCall*> nativeCalls() {
    std::vector<const HostCall*> calls;
    for (const HostCall& call : gameDouble().trace) {
        if (call.type == HostCall::Type::native) {
            calls.push_back(&call);
        }
    }
    return calls;
}

}  // namespace sim

using sim::HostCall;

void scriptRegister(HINSTANCE module, void (*entry)()) {
    ++sim::gameDouble().hostOperations;
    HostCall call;
    call.type = HostCall::Type::scriptRegister;
    call.module = module;
    sim::record(std::move(call));
    sim::gameDouble().scripts.push_back({module, entry});
}

void scriptUnregister(HINSTANCE module) {
    ++sim::gameDouble().hostOperations;
    HostCall call;
    call.type = HostCall::Type::scriptUnregister;
    call.module = module;
    sim::record(std::move(call));
    std::erase_if(sim::gameDouble().scripts, [&](sim::RegisteredScript& s) {
        if (s.module != module) {
            return false;
        }
        sim::dropScript(std::exchange(s.context, nullptr));
        return true;
    });
}

void scriptWait(DWORD waitTime) {
    ++sim::gameDouble().hostOperations;
    HostCall call;
    call.type = HostCall::Type::scriptWait;
    call.waitTime = waitTime;
    sim::record(std::move(call));
    sim::yieldToHost();  // a replayed frame that left its recording here is not resumed
}

void nativeInit(UINT64 hash) {
    ++sim::gameDouble().hostOperations;
    sim::pending = HostCall{};
    sim::pending.hash = hash;
}

void nativePush64(UINT64 value) {
    ++sim::gameDouble().hostOperations;
    sim::pending.args.push_back(value);
}

UINT64* nativeCall() {
    sim::GameDouble& d = sim::gameDouble();
    ++d.hostOperations;
    HostCall call = std::exchange(sim::pending, HostCall{});
    call.strings = offhand::stringsOf(call.hash, call.args);
    sim::recordFileEvents(d);  // a load before the call moves the replay past it first
    sim::resultBuffer =
        d.world.answer(call, d.follower != nullptr ? d.follower->answer(call) : std::nullopt);
    call.answer = offhand::answerOf(call.hash, sim::resultBuffer.data());
    sim::recordOne(d, std::move(call));
    sim::endFrameIfLeft();
    return sim::resultBuffer.data();
}
