// offhand-soak: a long seeded random ride in the game double, with the state file deleted,
// corrupted, rewritten, made read-only or its folder removed at random moments. Every frame the
// plug-in's host calls and file events are compared with the frame model's, and the few promises
// that the model does not see (what the world then shows) are checked too.
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/frame_model.h"
#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_names.h"
#include "sim/native_catalogue.h"
#include "sim/plugin_loader.h"
#include "tools/soak/model_check.h"

namespace {

namespace fs = std::filesystem;
using sim::statePath;

struct Tally {
    long long calls = 0;
    long long fileEvents = 0;
    long long removes = 0;
    long long retrieves = 0;
    long long fileSystemChanges = 0;
    long long restarts = 0;
    long long forcedAnswers = 0;
};

// Everything the game may put on the player: every off-hand holster it knows, one of the category
// that is none of them, and things of other categories.
std::vector<sim::OutfitItem> wardrobe() {
    std::vector<sim::OutfitItem> items;
    for (std::string_view name : sim::offHandHolsterNames) {
        items.push_back({sim::gameHash(name), sim::leftHolsterCategory()});
    }
    for (std::uint32_t hash : sim::offHandHolsterHashes) {
        items.push_back({hash, sim::leftHolsterCategory()});
    }
    items.push_back({0x359EFAD2, sim::leftHolsterCategory()});  // between two members
    items.push_back({0x11111111, 0x22222222});
    items.push_back({0x33333333, 0x44444444});
    return items;
}

// What other programs and the player do to the file system between two frames, one picked at
// random each time.
struct FileSystemChange {
    const char* name;
    void (*make)();
};

void removeTheFile() {
    std::error_code ignored;
    fs::remove_all(statePath, ignored);
}

const FileSystemChange fileSystemChanges[] = {
    {"the state file deleted", removeTheFile},
    {"the state file corrupted",
     [] {
         removeTheFile();
         sim::writeStateFile("corrupted by hand");
     }},
    {"the state file made read-only",
     [] {
         std::error_code ignored;
         fs::permissions(statePath, fs::perms::owner_read | fs::perms::group_read, ignored);
     }},
    {"Tandrel removed",
     [] {
         std::error_code ignored;
         fs::remove_all("Tandrel", ignored);
     }},
    {"a folder in the state file's place",
     [] {
         removeTheFile();
         std::error_code ignored;
         fs::create_directories(statePath, ignored);
     }},
    {"another component, removed",
     [] {
         removeTheFile();
         sim::writeStateFile("1234 0 0");
     }},
    {"a worn holster not yet synchronised, with a line break",
     [] {
         removeTheFile();
         sim::writeStateFile("3000000000 1 0\n");
     }},
    {"Tandrel back and the state file writable again",
     [] {
         std::error_code ignored;
         fs::create_directories("Tandrel", ignored);
         fs::permissions(statePath, fs::perms::owner_read | fs::perms::owner_write, ignored);
     }},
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
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };

    sim::resetGameDouble();
    sim::GameDouble& d = sim::gameDouble();
    sim::GameWorld& world = d.world;
    d.fileEvents = true;
    world.holdFramesToComplete = 20;
    world.wear("clothing_sp_offhand_000");
    world.playerPosition = {30.0f, 0.0f, 0.0f};
    const std::vector<sim::OutfitItem> items = wardrobe();
    const sim::Vec3 places[] = {{11.0f, 0.0f, 0.0f}, {12.9f, 0.0f, 0.0f}, {13.0f, 0.0f, 0.0f},
                                {13.1f, 0.0f, 0.0f}, {40.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
                                {1.0f, 2.0f, 0.0f}};
    const std::set<std::string> dictionaries = world.animDictionaries;
    sim::Vec3 target = places[0];

    frame_model::FrameModel model;
    std::int32_t prompts[2] = {0, 0};
    bool startUp = true;
    sim::loadPlugin();

    Tally tally;
    const char* lastFileSystemChange = "none yet";
    const auto started = std::chrono::steady_clock::now();
    for (long long frame = 1; frame <= frames; ++frame) {
        // The player and the game.
        world.forceResult = nullptr;
        if (chance(0.01)) {
            target = places[pick(std::size(places))];
        }
        sim::Vec3& p = world.playerPosition;
        if (chance(0.005)) {
            p = target;  // exactly there
        } else {
            p.x += (target.x - p.x) * 0.2f;
            p.y += (target.y - p.y) * 0.2f;
        }
        if (chance(0.03)) {
            world.holdSprint(world.heldControl == 0);
        }
        if (chance(0.003)) {
            const sim::OutfitItem& item = items[pick(items.size())];
            world.wear(item.component, item.category);
        }
        if (chance(0.0005)) {
            world.horse = world.horse == 0 ? 514 : 0;
        }
        if (chance(0.001)) {
            // The game's ids are any 32-bit value: a negative group must reach it zero-extended.
            world.horseGroup = world.horseGroup > 0 ? -0x0303 : 0x0303;
        }
        if (chance(0.002)) {
            world.refreshBlocked = !world.refreshBlocked;
        }
        if (chance(0.002)) {
            world.animDictionaries =
                world.animDictionaries.empty() ? dictionaries : std::set<std::string>{};
        }
        // Answers the world would not give of itself, for one frame.
        if (chance(0.002)) {
            ++tally.forcedAnswers;
            const std::uint64_t forced[] = {offhand::natives::componentCount.hash,
                                            offhand::natives::distanceBetweenCoords.hash,
                                            offhand::natives::promptHoldCompleted.hash};
            const std::uint64_t which = forced[pick(std::size(forced))];
            const std::uint32_t value =
                which == forced[0] ? static_cast<std::uint32_t>(chance(0.5) ? -1 : INT32_MIN)
                : which == forced[1]
                    ? std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN())
                    : 1u;  // both prompts complete at once
            world.forceResult = [which, value](const sim::HostCall& call) {
                return call.hash == which ? std::optional<sim::ResultSlots>({value, 0, 0})
                                          : std::nullopt;
            };
        }

        // The file system under the plug-in's feet, and now and then a reload of scripts.
        if (chance(0.002)) {
            ++tally.fileSystemChanges;
            const FileSystemChange& change = fileSystemChanges[pick(std::size(fileSystemChanges))];
            change.make();
            lastFileSystemChange = change.name;
        }
        if (chance(0.0003)) {
            ++tally.restarts;
            sim::restartScript();
            startUp = true;
        }

        frame_model::StateFile file = soak::stateFileOnDisk();
        const std::string fileBefore = soak::describe(file);
        std::vector<frame_model::Event> expected;
        if (startUp) {
            const frame_model::StartWorld start = soak::startWorldOf(world);
            expected = model.startUp(start, file);
            prompts[0] = start.promptIds[0];
            prompts[1] = start.promptIds[1];
            startUp = false;
        }
        const bool wornBefore = model.state().offHandWorn;
        const frame_model::FrameWorld sample = soak::frameWorldOf(world, prompts[0], prompts[1]);
        const auto frameEvents = model.frame(sample, file);
        expected.insert(expected.end(), frameEvents.begin(), frameEvents.end());

        d.trace.clear();
        sim::runFrames(1);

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
            std::exit(1);
        };
        if (const auto difference = soak::firstDifference(expected, d.trace)) {
            broken("the plug-in differs from the model\n" + *difference);
        }
        if (const auto difference = soak::fileDifference(file)) {
            broken(*difference);
        }
        // What the world then shows, which the calls alone do not say (of this run of the script:
        // the game double keeps the prompts of an earlier one as they were left).
        int shown = 0;
        for (const sim::GamePrompt& prompt : world.prompts) {
            shown += prompt.shown() && (prompt.id == prompts[0] || prompt.id == prompts[1]);
        }
        if (shown > 1) {
            broken("two prompts shown at once");
        }
        if (!model.state().offHandWorn && world.wears(sim::leftHolsterCategory())) {
            broken("removed, yet something is worn in holsters_left");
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
