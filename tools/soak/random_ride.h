// The soak's kind of ride: what the player, the game and other programs do before each frame,
// picked at random from a seed. The soak plays it against the frame model; the recorded ride of
// the tests plays it with the recorder build.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sim/game_world.h"

namespace soak {

// What other programs and the player do to the file system between two frames.
struct FileSystemChange {
    const char* name;
    void (*make)();
    bool keepsTandrel;  // a recording, which is written there, survives it
};

// How often each thing happens, per frame.
struct RideRates {
    double newTarget = 0.01;
    double jumpToTarget = 0.005;
    double sprintToggled = 0.03;
    double somethingPutOn = 0.003;
    double horseToggled = 0.0005;
    double horseGroupFlipped = 0.001;
    double refreshToggled = 0.002;
    double dictionariesToggled = 0.002;
    double forcedAnswer = 0.002;
    double fileSystemChange = 0.002;
    double restart = 0.0003;
};

// What a step did besides moving the world, for the caller to count and tell.
struct RideStep {
    bool forcedAnswer = false;
    const FileSystemChange* fileSystemChange = nullptr;
    bool restart = false;  // the caller restarts the script
};

class RandomRide {
  public:
    // `keepTandrel`: only the file-system changes that leave the Tandrel folder.
    RandomRide(std::uint64_t seed, sim::GameWorld& world, RideRates rates = {},
               bool keepTandrel = false);
    // The world's changes before one frame.
    RideStep next();

  private:
    bool chance(double p);
    std::size_t pick(std::size_t n);

    std::mt19937_64 random_;
    sim::GameWorld& world_;
    RideRates rates_;
    std::vector<const FileSystemChange*> changes_;
    std::vector<sim::OutfitItem> wardrobe_;
    std::set<std::string> dictionaries_;
    sim::Vec3 target_;
};

}  // namespace soak
