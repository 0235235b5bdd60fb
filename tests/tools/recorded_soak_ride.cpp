// recorded-soak-ride: the soak's kind of ride played by the recorder build in the game double,
// its recording kept for the replay to play back. Seeded: walks about the reach, sprint held
// and let go, the game putting holsters and other things on, the horse gone, refresh blocked,
// the clips' dictionaries missing, answers the world would not give of itself (a negative
// component count, a distance that is not a number, both prompts complete), reloads of the
// script, and the state file deleted, corrupted, rewritten or replaced by a folder.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_names.h"
#include "sim/native_catalogue.h"
#include "sim/plugin_loader.h"
#include "tools/record/recording_loader.h"

namespace {

namespace fs = std::filesystem;
using sim::statePath;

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
    return items;
}

// The "Tandrel" folder stays: the recording is written there.
void changeFiles(int which) {
    std::error_code ignored;
    fs::remove_all(statePath, ignored);
    switch (which) {
        case 0:
            break;
        case 1:
            sim::writeStateFile("corrupted by hand");
            break;
        case 2:
            fs::create_directories(statePath, ignored);  // a folder where the file was
            break;
        default:
            sim::writeStateFile("1234 0 0");  // another component, removed
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::atoll(argv[1]) < 1) {
        std::fprintf(stderr, "usage: recorded-soak-ride FRAMES SEED RECORDING_FILE\n");
        return 2;
    }
    const long long frames = std::atoll(argv[1]);
    std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
    offhand_record::keepRecordingAt(argv[3]);
    auto chance = [&](double p) { return std::uniform_real_distribution<>(0, 1)(random) < p; };
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };

    sim::GameFolder folder;
    sim::writeStateFile("2779093147 1 1");
    sim::resetGameDouble();
    sim::GameDouble& d = sim::gameDouble();
    d.recording = false;
    sim::GameWorld& world = d.world;
    world.holdFramesToComplete = 20;
    world.wear("clothing_sp_offhand_000");
    world.unlocks[sim::gameHash("SP_WEAPON_DUALWIELD")] = true;
    world.playerPosition = {30.0f, 0.0f, 0.0f};
    const std::vector<sim::OutfitItem> items = wardrobe();
    const sim::Vec3 places[] = {{11.0f, 0.0f, 0.0f}, {12.9f, 0.0f, 0.0f}, {13.0f, 0.0f, 0.0f},
                                {13.1f, 0.0f, 0.0f}, {40.0f, 5.0f, 0.0f}, {1.0f, 2.0f, 0.0f}};
    const std::set<std::string> dictionaries = world.animDictionaries;
    sim::Vec3 target = places[0];

    const HINSTANCE module = sim::loadPlugin();
    for (long long frame = 1; frame <= frames; ++frame) {
        world.forceResult = nullptr;
        if (chance(0.02)) {
            target = places[pick(std::size(places))];
        }
        sim::Vec3& p = world.playerPosition;
        if (chance(0.01)) {
            p = target;
        } else {
            p.x += (target.x - p.x) * 0.2f;
            p.y += (target.y - p.y) * 0.2f;
        }
        if (chance(0.03)) {
            world.holdSprint(world.heldControl == 0);
        }
        if (chance(0.005)) {
            const sim::OutfitItem& item = items[pick(items.size())];
            world.wear(item.component, item.category);
        }
        if (chance(0.002)) {
            world.horse = world.horse == 0 ? 514 : 0;
        }
        if (chance(0.003)) {
            world.refreshBlocked = !world.refreshBlocked;
        }
        if (chance(0.003)) {
            world.animDictionaries =
                world.animDictionaries.empty() ? dictionaries : std::set<std::string>{};
        }
        if (chance(0.005)) {
            const std::uint64_t forced[] = {sim::findNative("componentCount")->hash,
                                            sim::findNative("distanceBetweenCoords")->hash,
                                            sim::findNative("promptHoldCompleted")->hash};
            const std::uint64_t which = forced[pick(std::size(forced))];
            const std::uint32_t value =
                which == forced[0] ? static_cast<std::uint32_t>(-1)
                : which == forced[1]
                    ? std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN())
                    : 1u;  // both prompts complete at once
            world.forceResult = [which, value](const sim::HostCall& call) {
                return call.hash == which ? std::optional<sim::ResultSlots>({value, 0, 0})
                                          : std::nullopt;
            };
        }
        if (chance(0.004)) {
            changeFiles(static_cast<int>(pick(4)));
        }
        if (chance(0.001)) {
            sim::restartScript();
        }
        sim::runFrames(1);
    }
    sim::unloadPlugin(module);  // keeps the recording
    sim::resetGameDouble();
    if (!fs::is_regular_file(argv[3])) {
        std::fprintf(stderr, "recorded-soak-ride: the ride left no recording\n");
        return 1;
    }
    std::printf("recorded-soak-ride: %lld frames recorded to %s\n", frames, argv[3]);
    return 0;
}
