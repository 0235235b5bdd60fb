// The plug-in as a subject of the hand-worked cases: its controller linked in, the game double's
// answers forced to the case's, and its trace and state file read back in the common terms.
#include <bit>
#include <filesystem>
#include <set>

#include "sim/call_format.h"
#include "sim/game_double.h"
#include "sim/state_file_watch.h"
#include "src/holster/holster_controller.h"
#include "src/host/native_catalogue.h"
#include "src/persistence/holster_state_file.h"
#include "tests/plugin_and_model/holster_subjects.h"

namespace plugin_and_model {
namespace {

namespace natives = offhand::natives;
using sim::HostCall;

// Gives the case's answer for the natives that FrameAnswers covers. An empty result means that the
// case has no say, and the call is left to the game world as startUp set it.
std::optional<sim::ResultSlots> answerOf(const FrameAnswers& a, const HostCall& call) {
    const auto slots = [](std::uint64_t value) { return sim::ResultSlots{value, 0, 0}; };
    if (call.type != HostCall::Type::native) {
        return std::nullopt;
    }
    if (call.hash == natives::distanceBetweenCoords.hash) {
        // A result slot carries the float's bits, not its value: 10.0f goes in as 0x41200000. A
        // plain conversion would store the integer 10, which read back as a float is almost zero.
        return slots(std::bit_cast<std::uint32_t>(a.distance));
    }
    if (call.hash == natives::isWearingCategory.hash) {
        return slots(a.wearing ? 1 : 0);
    }
    if (call.hash == natives::componentCount.hash) {
        // Going through 32 bits keeps a negative count from filling the upper half of the slot: -1
        // becomes 0xFFFFFFFF, not sixteen F digits.
        return slots(static_cast<std::uint32_t>(a.count));
    }
    if (call.hash == natives::componentAtIndex.hash) {
        // The index is compared as an unsigned 64-bit number, so a negative one is past the end
        // too and gets 0, like any index beyond the list.
        const std::uint64_t index = call.args.at(1);
        return slots(index < a.components.size() ? a.components[index] : 0);
    }
    if (call.hash == natives::promptHoldCompleted.hash) {
        const std::uint64_t prompt = call.args.at(0);
        // The ids are compared zero-extended: -2 has to arrive as 0xFFFFFFFE. A sign-extended id
        // matches neither prompt, so its hold reads as not completed.
        const bool done = (prompt == static_cast<std::uint32_t>(removeId) && a.removeCompleted) ||
                          (prompt == static_cast<std::uint32_t>(retrieveId) && a.retrieveCompleted);
        return slots(done ? 1 : 0);
    }
    if (call.hash == natives::animDictExists.hash) {
        return slots(a.dictionaries ? 1 : 0);
    }
    if (call.hash == natives::variationRefreshBlocked.hash) {
        return slots(a.refreshBlocked ? 1 : 0);
    }
    return std::nullopt;
}

}  // namespace

bool PluginSubject::seesLoads() {
    return sim::stateFileEventsVisible();
}

// The controller's own start-up: the values it starts from, the load, the prompts.
Outcome PluginSubject::startUp(const std::optional<std::string>& file) {
    sim::resetGameDouble();
    // emplace destroys the folder of the previous case before it makes the new one, so two never
    // exist at once for a subject.
    folder_.emplace();
    if (file) {
        sim::writeStateFile(*file);
    }
    sim::GameDouble& d = sim::gameDouble();
    d.fileEvents = true;
    // Drops what writing the starting file may have recorded, so that the first outcome shows the
    // plug-in's own load and not the test's save.
    sim::skipStateFileEvents();
    sim::GameWorld& world = d.world;
    world.player = ped;
    world.horse = horse;
    world.horseGroup = horseGroup;
    world.playerPosition = {playerAt[0], playerAt[1], playerAt[2]};
    world.horsePosition = {horseAt[0], horseAt[1], horseAt[2]};
    // Only the first id is set here. The case's answers expect the remove prompt to get -2 and the
    // retrieve prompt, created after it, -1.
    world.nextPromptId = removeId;
    // The load is handed this state to fill, so it is reset first: a value that the load leaves
    // alone must read 0 or false, not what the last case ended with.
    state_ = offhand::HolsterState{offhand::Hash{0}, false, false};
    offhand::loadHolsterState(state_);
    prompts_ = offhand::createHolsterPrompts();
    return outcome();
}

Outcome PluginSubject::frame(const FrameAnswers& answers) {
    // The answers are captured by copy and hold for this frame alone. The hook is cleared again
    // before the outcome is collected, so a later start-up is answered by the world.
    sim::gameDouble().world.forceResult = [answers](const HostCall& call) {
        return answerOf(answers, call);
    };
    offhand::runHolsterFrame(state_, prompts_);
    sim::gameDouble().world.forceResult = nullptr;
    return outcome();
}

void PluginSubject::editFile(const std::optional<std::string>& bytes) {
    if (bytes) {
        sim::writeStateFile(*bytes);
    } else {
        std::filesystem::remove(sim::statePath);
    }
    // The edit above is the test's own, so its events must not be counted with the next frame's.
    sim::skipStateFileEvents();
}

// The trace since the last outcome, with the file's doings since the last host call after it.
Outcome PluginSubject::outcome() {
    sim::GameDouble& d = sim::gameDouble();
    // Taking the trace empties it for the next frame, which is why each outcome holds only its own
    // calls. The clear below is needed because a moved-from vector has no promised content.
    std::vector<HostCall> calls = std::move(d.trace);
    d.trace.clear();
    for (HostCall& event : sim::takeStateFileEvents()) {
        calls.push_back(std::move(event));
    }
    Outcome out;
    std::set<std::uint64_t> buffers;
    for (const HostCall& call : calls) {
        // Natives and file events are sorted into their own lists and also into doings, which
        // keeps the order between them. Other host calls, such as a script wait, go into none of
        // the three.
        if (call.type == HostCall::Type::native) {
            out.calls.push_back(sim::formatCall(call));
            out.doings.push_back(out.calls.back());
            if (call.hash == natives::componentAtIndex.hash) {
                // Arguments 3 and 4 are the two buffer addresses. Where a call passes the same
                // address for both, the set counts it once, so a scan that reuses one buffer
                // throughout gives 1.
                buffers.insert(call.args.at(3));
                buffers.insert(call.args.at(4));
            }
        } else if (call.type == HostCall::Type::fileRead ||
                   call.type == HostCall::Type::fileWrite) {
            out.fileEvents.push_back(sim::formatCall(call));
            out.doings.push_back(out.fileEvents.back());
        }
    }
    out.scratchBuffers = static_cast<int>(buffers.size());
    out.after = {static_cast<std::uint32_t>(state_.holsterComponent), state_.offHandWorn,
                 state_.previousWorn};
    // Read after the events were taken above, so this read cannot appear in the outcome being
    // built.
    out.file = sim::readStateFile();
    sim::skipStateFileEvents();  // that read was the test's, not the plug-in's
    return out;
}

}  // namespace plugin_and_model
