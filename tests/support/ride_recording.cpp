// The ride played with the game double watching every call and every file event, each written
// as the recording writes it.
#include "tests/support/ride_recording.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "sim/plugin_loader.h"
#include "sim/replay_host.h"
#include "src/host/native_catalogue.h"
#include "src/recorder/recording_format.h"

namespace testing_support {
namespace {

namespace rec = offhand::recording;

// The name and its space come from here, the answer and arguments from writeCallTail. The lookup's
// result is used unchecked, so a native that the ride calls has to be in the catalogue.
std::string callLine(const sim::HostCall& call) {
    const offhand::NativeInfo* native = offhand::findNativeInfo(call.hash);
    std::string text(4096, '\0');
    rec::TextOut out(text.data(), text.size());
    out.put(native->name);
    out.put(' ');
    rec::writeCallTail(out, call);
    std::string line(out.text());
    // A call with an empty tail leaves the space after its name, which is dropped here. The line
    // holds at least that space, so back() has a character to read.
    return line.back() == ' ' ? line.substr(0, line.size() - 1) : line;
}

std::string bytesLine(std::string_view word, const std::string& bytes) {
    std::string text(4096, '\0');
    rec::TextOut out(text.data(), text.size());
    out.put(word);
    out.put(' ');
    rec::writeQuoted(out, bytes);
    return std::string(out.text());
}

}  // namespace

std::vector<std::string> rideRecordingLines() {
    std::vector<std::string> lines = {"offhand-recording 1", "plugin 1.1.0",
                                      "started 2026-12-30 05:00:00 UTC"};
    for (const offhand::NativeInfo& native : offhand::nativeCatalogue) {
        char line[96];
        // The name is given by length because a string_view need not end in a NUL. The fixed part
        // takes 26 characters, so 69 are left for the name before snprintf cuts it.
        std::snprintf(line, sizeof line, "native 0x%016" PRIX64 " %.*s", native.hash,
                      static_cast<int>(native.name.size()), native.name.data());
        lines.push_back(line);
    }
    lines.push_back("entry");

    sim::GameFolder folder;
    sim::writeStateFile("2779093147 1 1");
    sim::resetGameDouble();
    sim::GameDouble& d = sim::gameDouble();
    d.recording = false;
    d.fileEvents = true;
    // The observer refers to the local `lines`, so no host call may reach it once this function
    // has returned.
    d.observer = [&](const sim::HostCall& call) {
        switch (call.type) {
            case sim::HostCall::Type::native:
                lines.push_back(callLine(call));
                break;
            case sim::HostCall::Type::fileRead:
                lines.push_back(bytesLine("load", call.bytes));
                break;
            case sim::HostCall::Type::fileWrite:
                lines.push_back(bytesLine("save", call.bytes));
                break;
            case sim::HostCall::Type::scriptWait:
                lines.push_back("wait " + std::to_string(call.waitTime));
                break;
            default:
                break;
        }
    };
    sim::GameWorld& w = d.world;
    w.wear("clothing_sp_offhand_000");
    w.unlocks[sim::gameHash("SP_WEAPON_DUALWIELD")] = true;
    w.horsePosition = {10.0f, 0.0f, 0.0f};
    w.playerPosition = {20.0f, 0.0f, 0.0f};
    w.holdFramesToComplete = 3;
    const HINSTANCE module = sim::loadPlugin();
    const auto walkTo = [&](float x, int frames) {
        const float from = w.playerPosition.x;
        for (int i = 1; i <= frames; ++i) {
            // The position is worked out from the start of the walk, not added up, so rounding
            // does not gather. From 20 to 11.5 in 10 frames, frame 8 stands at 20 - 8.5 * 0.8 =
            // 13.2.
            w.playerPosition.x =
                from + (x - from) * static_cast<float>(i) / static_cast<float>(frames);
            sim::runFrames(1);
        }
    };
    const auto hold = [&](int frames) {
        w.holdSprint(true);
        sim::runFrames(frames);
        // Letting go runs no frame of its own, so the plug-in can first see it in the frame that
        // follows the hold.
        w.holdSprint(false);
    };
    walkTo(11.5f, 10);  // 0.85 a frame: frame 8 is at 3.2 from the horse, frame 9 at 2.35
    hold(5);            // the remove completes at the end of the third frame: frame 14 sees it
    sim::runFrames(3);
    hold(5);  // and the retrieve: frame 22 sees it
    walkTo(20.0f, 5);
    // Unloading comes before the reset, so that what the plug-in calls on its way out is still
    // written down.
    sim::unloadPlugin(module);
    sim::resetGameDouble();
    // Searched for once the ride is over, since each push_back may move the vector's elements and
    // leave an earlier iterator dangling.
    const auto entry = std::ranges::find(lines, "entry");
    if (!entry[1].starts_with("load ")) {
        lines.insert(entry + 1, bytesLine("load", "2779093147 1 1"));  // Windows shows no reads
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    // The last line gets its LF too, and no lines at all give an empty text.
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

}  // namespace testing_support
