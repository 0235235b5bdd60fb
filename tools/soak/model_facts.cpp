// The frame model's copies of the plug-in's facts, each compared with the plug-in's header by
// what the model does: the texts it creates, where its offer stops, the names and hashes its
// scan takes for the holster.
#include "tools/soak/model_facts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/frame_model.h"
#include "sim/game_hash.h"
#include "src/holster/component_scan.h"
#include "src/holster/holster_controller.h"
#include "src/holster/holster_prompts.h"
#include "tools/soak/model_check.h"

namespace soak {
namespace {

using frame_model::Event;
using frame_model::Slot;

constexpr std::uint32_t notAHolster = 1;  // no member of the set hashes to it

bool sameEvents(const std::vector<Event>& a, const std::vector<Event>& b) {
    auto sameSlot = [](const Slot& x, const Slot& y) {
        return x.kind == y.kind && x.value == y.value && x.text == y.text &&
               x.addressTag == y.addressTag;
    };
    return std::ranges::equal(a, b, [&](const Event& x, const Event& y) {
        return x.kind == y.kind && x.hash == y.hash && x.waitTime == y.waitTime &&
               x.bytes == y.bytes && std::ranges::equal(x.slots, y.slots, sameSlot);
    });
}

std::vector<std::string> textsOf(const std::vector<Event>& events) {
    std::vector<std::string> texts;
    for (const Event& event : events) {
        for (const Slot& slot : event.slots) {
            if (slot.kind == Slot::Kind::text) {
                texts.push_back(slot.text);
            }
        }
    }
    return texts;
}

// A fresh model's start-up and first frame, by a horse at `distance`, wearing `component` in
// the left holster's category or nothing there.
struct Probe {
    std::vector<Event> startUp;
    std::vector<Event> frame;
    std::uint32_t recorded = 0;  // the holster the model's scan took
};
Probe probe(float distance, bool wearingLeftHolster, std::uint32_t component) {
    frame_model::FrameModel model;
    frame_model::StateFile file;
    Probe result;
    result.startUp = model.startUp(startWorldOf(sim::GameWorld()), file);
    frame_model::FrameWorld world;
    world.answers.hashOfName = sim::gameHash;
    world.ped = 7;
    world.horse = 8;
    world.distance = distance;
    world.promptGroup = 9;
    world.wearingLeftHolster = wearingLeftHolster;
    world.componentCount = 1;
    world.components = {component};
    world.dictionaryExists = [](std::string_view) { return true; };
    result.frame = model.frame(world, file);
    result.recorded = model.state().holsterComponent;
    return result;
}

// Every digit the float needs, so that 3 and the next float up never read the same.
std::string exactText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

}  // namespace

std::string modelFactsDiffering() {
    std::string out;
    const std::vector<std::string> created = textsOf(probe(0.0f, true, notAHolster).startUp);
    for (const std::string_view text : {std::string_view(offhand::removePromptText),
                                        std::string_view(offhand::retrievePromptText)}) {
        if (std::find(created.begin(), created.end(), text) == created.end()) {
            out += "model/frame_model.cpp holds another prompt text than \"" + std::string(text) +
                   "\" of src/holster/holster_prompts.h: see CONTRIBUTING.md, To change a "
                   "prompt text\n";
        }
    }

    // Beside the horse and at the reach the frame is the same, past it another, wearing the
    // holster or not (one of the two offers a prompt).
    const float reach = offhand::horseReach;
    const float past = std::nextafter(reach, std::numeric_limits<float>::infinity());
    bool sameAtReach = true;
    bool otherPastIt = false;
    for (const bool wearing : {true, false}) {
        const std::vector<Event> beside = probe(0.0f, wearing, notAHolster).frame;
        sameAtReach = sameAtReach && sameEvents(beside, probe(reach, wearing, notAHolster).frame);
        otherPastIt = otherPastIt || !sameEvents(beside, probe(past, wearing, notAHolster).frame);
    }
    if (!sameAtReach || !otherPastIt) {
        out += "model/frame_model.cpp holds another reach than horseReach " + exactText(reach) +
               " of src/holster/holster_controller.h: see CONTRIBUTING.md, To change the reach\n";
    }

    // The names the model's scan hashes: those of a frame that scans, less one that does not.
    const std::vector<std::string> scanning = textsOf(probe(0.0f, true, notAHolster).frame);
    const std::vector<std::string> notScanning = textsOf(probe(0.0f, false, notAHolster).frame);
    std::multiset<std::string> scanned(scanning.begin(), scanning.end());
    for (const std::string& text : notScanning) {
        if (const auto at = scanned.find(text); at != scanned.end()) {
            scanned.erase(at);
        }
    }
    const std::multiset<std::string> names(offhand::offHandComponentNames.begin(),
                                           offhand::offHandComponentNames.end());
    bool sameSet = scanned == names;
    for (const offhand::Hash hash : offhand::offHandComponentHashes) {
        const auto member = static_cast<std::uint32_t>(hash);
        sameSet = sameSet && probe(0.0f, true, member).recorded == member;
    }
    if (!sameSet) {
        out +=
            "model/frame_model.cpp holds another holster set than offHandComponentNames and "
            "offHandComponentHashes of src/holster/component_scan.h: see CONTRIBUTING.md, "
            "To change a holster\n";
    }
    return out;
}

}  // namespace soak
