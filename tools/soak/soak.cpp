// offhand-soak: a long seeded random ride in the game double, with the state file deleted,
// corrupted, rewritten, made read-only or its folder removed at random moments. Every frame the
// plug-in's host calls and file events are compared with the frame model's, and the few promises
// that the model does not see (what the world then shows) are checked too. A difference or a
// signal ends the soak with its game folder removed.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/frame_model.h"
#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/plugin_loader.h"
#include "tools/offhand-sim/exit_codes.h"
#include "tools/offhand-sim/stop_request.h"
#include "tools/soak/model_check.h"
#include "tools/soak/model_facts.h"
#include "tools/soak/random_ride.h"

namespace {

struct Tally {
    long long calls = 0;
    long long fileEvents = 0;
    long long removes = 0;
    long long retrieves = 0;
    long long fileSystemChanges = 0;
    long long restarts = 0;
    long long forcedAnswers = 0;
};

// What the plug-in's headers and the model's copies of their facts say of a difference.
std::string whyItDiffers() {
    const std::string facts = soak::modelFactsDiffering();
    return !facts.empty() ? facts
                          : "model/frame_model.cpp holds the plug-in's prompt texts, reach and "
                            "holster set; a change meant to alter the plug-in's calls (a native, "
                            "an argument, their order) is made in the model too: see "
                            "CONTRIBUTING.md, To change a native\n";
}

// A whole number of decimal digits, no sign, that fits; nothing otherwise (e.g. "abc", "-1").
std::optional<unsigned long long> wholeNumber(const char* text) {
    const std::string_view digits(text);
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    const auto framesGiven = argc > 1 ? wholeNumber(argv[1]) : 1'000'000ULL;
    const auto seedGiven = argc > 2 ? wholeNumber(argv[2]) : 20261229ULL;
    if (argc > 3 || !framesGiven || *framesGiven < 1 ||
        *framesGiven > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) ||
        !seedGiven) {
        std::fprintf(stderr,
                     "usage: offhand-soak [FRAMES] [SEED]\n"
                     "FRAMES: a whole number from 1 (1000000 when not given); SEED: a whole "
                     "number from 0 to %llu (20261229 when not given)\n",
                     std::numeric_limits<unsigned long long>::max());
        return 2;
    }

    // Ctrl-C, `timeout` and a closed terminal end the soak after its frame, not in it: the game
    // folder is then removed as after a difference.
    offhand_sim::stopOnSignals();
    const auto frames = static_cast<long long>(*framesGiven);
    const unsigned long long seed = *seedGiven;
    sim::GameFolder folder;
    sim::resetGameDouble();
    // On every way out, the script's context goes with the game double's before the folder, not
    // in the static's destructor, which would leave its stack and context pointing only at each
    // other for the leak check.
    struct ReleaseTheScript {
        ~ReleaseTheScript() { sim::resetGameDouble(); }
    } releaseTheScript;
    sim::GameDouble& d = sim::gameDouble();
    sim::GameWorld& world = d.world;
    d.fileEvents = true;
    world.holdFramesToComplete = 20;
    world.wear("clothing_sp_offhand_000");
    world.playerPosition = {30.0f, 0.0f, 0.0f};
    soak::RandomRide ride(seed, world);

    frame_model::FrameModel model;
    frame_model::StartWorld start;  // the prompts of this run of the script
    const HINSTANCE module = sim::loadPlugin();

    Tally tally;
    const char* lastFileSystemChange = "none yet";
    const auto started = std::chrono::steady_clock::now();
    for (long long frame = 1; frame <= frames; ++frame) {
        if (const int code = offhand_sim::stopRequested(); code != 0) {
            std::fprintf(stderr, "offhand-soak: ended by signal %d after %lld frames (seed %llu)\n",
                         code - offhand_sim::exitBySignal, frame - 1, seed);
            return code;
        }
        const soak::RideStep step = ride.next();
        tally.forcedAnswers += step.forcedAnswer;
        if (step.fileSystemChange != nullptr) {
            ++tally.fileSystemChanges;
            lastFileSystemChange = step.fileSystemChange->name;
        }
        if (step.restart) {
            ++tally.restarts;
            sim::restartScript();
        }

        frame_model::StateFile file = soak::stateFileOnDisk();
        const std::string fileBefore = soak::describe(file);
        std::vector<frame_model::Event> expected;
        if (frame == 1 || step.restart) {
            start = soak::startWorldOf(world);
            expected = model.startUp(start, file);
        }
        const bool wornBefore = model.state().offHandWorn;
        const frame_model::FrameWorld sample = soak::frameWorldOf(world, start);
        const auto frameEvents = model.frame(sample, file);
        expected.insert(expected.end(), frameEvents.begin(), frameEvents.end());

        d.trace.clear();
        sim::runFrames(1);

        // The first broken promise ends the soak, through main's return: the game folder goes.
        auto broken = [&](const std::string& what) {
            std::fprintf(stderr,
                         "offhand-soak: frame %lld (seed %llu; replay with scripts/soak %lld %llu)"
                         "%s, the state file before it: %s (the last file system change: %s), "
                         "the horse at %.9g\n"
                         "%s\n",
                         frame, seed, frame, seed,
                         expected.size() > frameEvents.size() ? " with the script's start-up" : "",
                         fileBefore.c_str(), lastFileSystemChange,
                         static_cast<double>(sample.distance), what.c_str());
            return 1;
        };
        if (const auto difference = soak::firstDifference(expected, d.trace)) {
            return broken("the plug-in differs from the model\n" + *difference + whyItDiffers());
        }
        if (const auto difference = soak::fileDifference(file)) {
            return broken(*difference);
        }
        // What the world then shows, which the calls alone do not say (of this run of the script:
        // the game double keeps the prompts of an earlier one as they were left).
        int shown = 0;
        for (const sim::GamePrompt& prompt : world.prompts) {
            shown += prompt.shown() && std::ranges::count(start.promptIds, prompt.id) != 0;
        }
        if (shown > 1) {
            return broken("two prompts shown at once");
        }
        if (!model.state().offHandWorn && world.wears(sim::leftHolsterCategory())) {
            return broken("removed, yet something is worn in holsters_left");
        }

        tally.calls += static_cast<long long>(d.trace.size());
        for (const sim::HostCall& call : d.trace) {
            tally.fileEvents += call.type == sim::HostCall::Type::fileRead ||
                                call.type == sim::HostCall::Type::fileWrite;
        }
        if (model.state().offHandWorn != wornBefore) {
            ++(model.state().offHandWorn ? tally.retrieves : tally.removes);
        }
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // As the game ends: the script's context goes with the plug-in, not left to the exit.
    sim::unloadPlugin(module);
    std::printf(
        "offhand-soak: %lld frames (seed %llu) in %.1f s, %.0f frames/s\n"
        "  every frame equal to the model: %lld host calls and state file events (%lld loads and "
        "saves), the file's bytes; at most one prompt shown, nothing in holsters_left while "
        "removed\n"
        "  the ride: %lld removes, %lld retrieves, %lld file system changes, %lld script restarts, "
        "%lld forced answers\n",
        frames, seed, seconds, static_cast<double>(frames) / seconds, tally.calls, tally.fileEvents,
        tally.removes, tally.retrieves, tally.fileSystemChanges, tally.restarts,
        tally.forcedAnswers);
    return 0;
}
