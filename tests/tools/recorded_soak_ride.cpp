// recorded-soak-ride: the soak's random ride (tools/soak/random_ride.h), livelier and with the
// Tandrel folder kept, played by the recorder build in the game double; its recording is kept
// for the replay to play back.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "sim/plugin_loader.h"
#include "tools/record/plugin_choice.h"
#include "tools/soak/random_ride.h"

namespace {

namespace fs = std::filesystem;

// Livelier than the soak's, for a short ride that still meets every kind of event.
constexpr soak::RideRates rates{.newTarget = 0.02,
                                .jumpToTarget = 0.01,
                                .somethingPutOn = 0.005,
                                .horseToggled = 0.002,
                                .refreshToggled = 0.003,
                                .dictionariesToggled = 0.003,
                                .forcedAnswer = 0.005,
                                .fileSystemChange = 0.004,
                                .restart = 0.001};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::atoll(argv[1]) < 1) {
        std::fprintf(stderr, "usage: recorded-soak-ride FRAMES SEED RECORDING_FILE\n");
        return 2;
    }
    const long long frames = std::atoll(argv[1]);
    offhand_record::keepRecordingAt(argv[3]);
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
    // The Tandrel folder stays: the recording is written there.
    soak::RandomRide ride(std::strtoull(argv[2], nullptr, 10), world, rates, true);

    const HINSTANCE module = sim::loadPlugin();
    for (long long frame = 1; frame <= frames; ++frame) {
        if (ride.next().restart) {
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
