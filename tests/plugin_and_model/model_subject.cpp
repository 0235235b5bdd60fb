// The frame model as a subject of the hand-worked cases: the case's answers as the model takes
// them, its events written out as the game double's trace writes the plug-in's calls.
#include <set>

#include "sim/call_format.h"
#include "sim/game_hash.h"
#include "sim/game_world.h"
#include "tests/plugin_and_model/holster_subjects.h"
#include "tools/soak/model_check.h"

namespace plugin_and_model {
namespace {

using frame_model::Event;
using frame_model::Slot;

}  // namespace

// Both the model and its file are replaced, so nothing from an earlier case reaches this one.
// Without bytes, file_ stays as a fresh StateFile.
Outcome ModelSubject::startUp(const std::optional<std::string>& file) {
    model_ = frame_model::FrameModel();
    file_ = frame_model::StateFile();
    if (file) {
        file_.entry = frame_model::StateFile::Entry::regularFile;
        file_.bytes = *file;
    }
    frame_model::StartWorld world;
    world.answers.hashOfName = sim::gameHash;
    // Index 0 is the remove prompt and index 1 the retrieve prompt, in the ids as in the text
    // handles below. Swapping one pair alone would mix up the two prompts in the written calls.
    world.promptIds[0] = removeId;
    world.promptIds[1] = retrieveId;
    world.gameTexts[0] = sim::gameTextHandle(0);
    world.gameTexts[1] = sim::gameTextHandle(1);
    return outcome(model_.startUp(world, file_));
}

Outcome ModelSubject::frame(const FrameAnswers& a) {
    frame_model::FrameWorld world;
    world.answers.hashOfName = sim::gameHash;
    world.ped = ped;
    world.horse = horse;
    for (int i = 0; i < 3; ++i) {
        world.playerPosition[i] = playerAt[i];
        world.horsePosition[i] = horseAt[i];
    }
    world.distance = a.distance;
    world.promptGroup = horseGroup;
    world.wearingLeftHolster = a.wearing;
    world.refreshBlocked = a.refreshBlocked;
    world.componentCount = a.count;
    world.components = a.components;
    // The name is ignored, so both dictionaries get the same answer. The flag is captured by
    // value, so the function does not refer back to the case's answers.
    world.dictionaryExists = [exists = a.dictionaries](std::string_view) { return exists; };
    world.removeCompleted = a.removeCompleted;
    world.retrieveCompleted = a.retrieveCompleted;
    return outcome(model_.frame(world, file_));
}

void ModelSubject::editFile(const std::optional<std::string>& bytes) {
    // The entry and the bytes change together: a removal also empties the bytes, so no old content
    // is left behind an entry of none.
    file_.entry =
        bytes ? frame_model::StateFile::Entry::regularFile : frame_model::StateFile::Entry::none;
    file_.bytes = bytes.value_or("");
}

// A frame's closing wait is left out, as the plug-in's frame is run up to it; a wait anywhere
// else stands among the calls.
Outcome ModelSubject::outcome(const std::vector<Event>& events) const {
    Outcome out;
    std::set<int> buffers;
    for (const Event& e : events) {
        // The addresses are compared, not the events, so this matches the last position alone. A
        // zero wait earlier in the frame, or a closing wait of another length, is kept and shows
        // as a difference. With no events the loop body never runs, so back() is not reached.
        if (e.kind == Event::Kind::wait && &e == &events.back() && e.waitTime == 0) {
            continue;
        }
        if (e.kind == Event::Kind::native || e.kind == Event::Kind::wait) {
            out.calls.push_back(sim::formatCall(soak::asHostCall(e)));
            out.doings.push_back(out.calls.back());
            for (const Slot& slot : e.slots) {
                // A set of tags, so one buffer passed in several slots or calls counts once: tags
                // 1, 1, 2 give two buffers.
                if (slot.kind == Slot::Kind::address) {
                    buffers.insert(slot.addressTag);
                }
            }
        } else if (e.kind != Event::Kind::wait) {
            out.fileEvents.push_back(sim::formatCall(soak::asHostCall(e)));
            out.doings.push_back(out.fileEvents.back());
        }
    }
    out.scratchBuffers = static_cast<int>(buffers.size());
    const frame_model::HolsterState& s = model_.state();
    out.after = {s.holsterComponent, s.offHandWorn, s.previousWorn};
    // An empty regular file gives an empty string, which differs from no file at all.
    if (file_.folderExists && file_.entry == frame_model::StateFile::Entry::regularFile) {
        out.file = file_.bytes;
    }
    return out;
}

}  // namespace plugin_and_model
