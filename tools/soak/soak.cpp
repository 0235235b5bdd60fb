// offhand-soak: a long seeded random ride in the game double, with the state file deleted,
// corrupted, made read-only or its folder removed at random moments, and the plug-in's
// promises checked after every frame.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "holster/holster_controller.h"
#include "persistence/holster_state_file.h"
#include "sim/call_format.h"
#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/native_catalogue.h"

namespace {

namespace fs = std::filesystem;
using offhand::HolsterState;

using sim::statePath;

[[noreturn]] void broken(long long frame, unsigned long long seed, const std::string& what) {
    std::fprintf(stderr, "offhand-soak: frame %lld (seed %llu): %s\n", frame, seed, what.c_str());
    std::exit(1);
}

// What the plug-in asked of each prompt in one frame.
struct PromptCalls {
    int group = 0;
    int enableOn = 0;
    int enableOff = 0;
    int showOn = 0;
    int showOff = 0;
};

struct Checks {
    long long files = 0;
    long long prompts = 0;
    long long shown = 0;
    long long keptOff = 0;
    long long natives = 0;
    long long writesSeen = 0;
    long long removes = 0;
    long long retrieves = 0;
    long long fileEvents = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const long long frames = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261229;
    if (frames < 1) {
        std::fprintf(stderr, "usage: offhand-soak [FRAMES] [SEED]\n");
        return 2;
    }

    sim::GameFolder folder;

    std::mt19937_64 random(seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<>(0, 1)(random) < p; };
    auto pick = [&](int n) { return std::uniform_int_distribution<>(0, n - 1)(random); };

    sim::resetGameDouble();
    sim::GameDouble& d = sim::gameDouble();
    sim::GameWorld& world = d.world;
    d.recording = false;
    world.holdFramesToComplete = 20;
    world.wear("clothing_sp_offhand_000");
    world.playerPosition = {30.0f, 0.0f, 0.0f};

    Checks checks;
    long long frame = 0;
    std::map<std::int32_t, PromptCalls> promptCalls;
    bool unknownNative = false;
    std::string unknownName;
    const std::uint64_t setGroup = sim::findNative("promptSetGroup")->hash;
    const std::uint64_t setEnabled = sim::findNative("promptSetEnabled")->hash;
    const std::uint64_t setVisible = sim::findNative("promptSetVisible")->hash;
    d.observer = [&](const sim::HostCall& call) {
        if (call.type != sim::HostCall::Type::native) {
            return;
        }
        ++checks.natives;
        if (sim::findNative(call.hash) == nullptr) {
            unknownNative = true;
            unknownName = sim::formatCall(call);
        }
        const auto prompt = static_cast<std::int32_t>(call.args.empty() ? 0 : call.args[0]);
        if (call.hash == setGroup) {
            ++promptCalls[prompt].group;
        } else if (call.hash == setEnabled) {
            ++(call.args.at(1) ? promptCalls[prompt].enableOn : promptCalls[prompt].enableOff);
        } else if (call.hash == setVisible) {
            ++(call.args.at(1) ? promptCalls[prompt].showOn : promptCalls[prompt].showOff);
        }
    };

    const sim::OutfitItem holsters[] = {
        {sim::gameHash("clothing_sp_offhand_000"), sim::leftHolsterCategory()},
        {sim::gameHash("provision_reinforced_offhand_gator"), sim::leftHolsterCategory()},
        {0xA5A5989B, sim::leftHolsterCategory()},
        {0x359EFAD2, sim::leftHolsterCategory()},  // no member of the set
    };
    const sim::Vec3 places[] = {{11.0f, 0.0f, 0.0f},
                                {12.9f, 0.0f, 0.0f},
                                {13.1f, 0.0f, 0.0f},
                                {40.0f, 5.0f, 0.0f},
                                {0.0f, 0.0f, 0.0f}};
    sim::Vec3 target = places[0];

    HolsterState state{0, false, false};
    offhand::loadHolsterState(state);
    const offhand::HolsterPrompts prompts = offhand::createHolsterPrompts();
    const auto started = std::chrono::steady_clock::now();

    for (frame = 1; frame <= frames; ++frame) {
        // The player and the game.
        if (chance(0.01)) {
            target = places[pick(std::size(places))];
        }
        sim::Vec3& p = world.playerPosition;
        p.x += (target.x - p.x) * 0.2f;
        p.y += (target.y - p.y) * 0.2f;
        if (chance(0.03)) {
            world.holdSprint(world.heldControl == 0);
        }
        if (chance(0.002)) {
            const sim::OutfitItem& item = holsters[pick(std::size(holsters))];
            world.wear(item.component, item.category);
        }
        if (chance(0.0005)) {
            world.horse = world.horse == 0 ? 514 : 0;
        }

        // The file system under the plug-in's feet.
        bool touched = false;
        if (chance(0.002)) {
            touched = true;
            ++checks.fileEvents;
            std::error_code ignored;
            switch (pick(6)) {
                case 0:
                    fs::remove_all(statePath, ignored);
                    break;
                case 1:
                    fs::remove_all(statePath, ignored);
                    sim::writeStateFile("corrupted by hand");
                    break;
                case 2:
                    fs::permissions(statePath, fs::perms::owner_read | fs::perms::group_read,
                                    ignored);
                    break;
                case 3:
                    fs::remove_all("Tandrel", ignored);
                    break;
                case 4:
                    fs::remove_all(statePath, ignored);
                    fs::create_directories(statePath, ignored);  // a folder where the file was
                    break;
                default:
                    fs::create_directories("Tandrel", ignored);
                    fs::permissions(statePath, fs::perms::owner_read | fs::perms::owner_write,
                                    ignored);
                    break;
            }
        }

        const auto before = sim::readStateFile();
        const std::uint32_t componentBefore = state.holsterComponent;
        const bool wornBefore = state.offHandWorn;
        promptCalls.clear();
        offhand::runHolsterFrame(state, prompts);
        world.endFrame();
        const auto after = sim::readStateFile();

        if (unknownNative) {
            broken(frame, seed, "a native outside the catalogue: " + unknownName);
        }
        // Each prompt got exactly one whole offer or one whole withdrawal.
        for (const offhand::HoldPrompt prompt : {prompts.removePrompt, prompts.retrievePrompt}) {
            const PromptCalls c = promptCalls[static_cast<std::int32_t>(prompt)];
            const bool offer = c.group == 1 && c.enableOn == 1 && c.showOn == 1 &&
                               c.enableOff == 0 && c.showOff == 0;
            const bool withdraw = c.group == 0 && c.enableOn == 0 && c.showOn == 0 &&
                                  c.enableOff == 1 && c.showOff == 1;
            if (offer == withdraw) {
                broken(frame, seed, "a prompt was neither offered nor withdrawn exactly once");
            }
            ++checks.prompts;
        }
        int shown = 0;
        for (const sim::GamePrompt& prompt : world.prompts) {
            shown += prompt.shown();
        }
        if (shown > 1) {
            broken(frame, seed, "two prompts shown at once");
        }
        ++checks.shown;
        if (!state.offHandWorn && world.wears(sim::leftHolsterCategory())) {
            broken(frame, seed, "removed, yet something is worn in holsters_left");
        }
        ++checks.keptOff;

        // What the plug-in wrote loads back to what it holds (the component may have been
        // recorded by the scan after the write, which the next write carries).
        if (after != before && after) {
            ++checks.writesSeen;
            if (after->size() < 5 || after->size() > 14) {
                broken(frame, seed,
                       "the state file holds " + std::to_string(after->size()) + " bytes");
            }
            HolsterState loaded{~0u, !state.offHandWorn, !state.previousWorn};
            if (offhand::readHolsterState(loaded) != offhand::StateFileRead::read ||
                loaded.offHandWorn != state.offHandWorn ||
                loaded.previousWorn != state.previousWorn ||
                (loaded.holsterComponent != state.holsterComponent &&
                 loaded.holsterComponent != componentBefore)) {
                broken(frame, seed, "the state file \"" + *after + "\" differs from the state");
            }
        } else if (after != before) {
            broken(frame, seed, "the state file went away during a frame");
        }
        // A change of the worn flag reaches a writable file in the same frame.
        std::error_code ec;
        const bool writable =
            !touched && fs::is_directory("Tandrel", ec) && !fs::is_directory(statePath, ec) &&
            (getuid() == 0 || access(statePath, W_OK) == 0 || !fs::exists(statePath, ec));
        if (state.offHandWorn != wornBefore) {
            ++(state.offHandWorn ? checks.retrieves : checks.removes);
            if (writable && after == before) {
                broken(frame, seed, "the worn flag changed and the file was not written");
            }
        }
        ++checks.files;
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "offhand-soak: %lld frames (seed %llu) in %.1f s, %.0f frames/s\n"
        "  checked every frame: file contents (%lld, %lld writes seen), one offer or withdrawal "
        "per prompt (%lld), at most one prompt shown (%lld), removed means nothing in "
        "holsters_left (%lld), only catalogue natives (%lld calls)\n"
        "  the ride: %lld removes, %lld retrieves, %lld file system events\n",
        frames, seed, seconds, static_cast<double>(frames) / seconds, checks.files,
        checks.writesSeen, checks.prompts, checks.shown, checks.keptOff, checks.natives,
        checks.removes, checks.retrieves, checks.fileEvents);
    return 0;
}
