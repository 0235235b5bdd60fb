// A ride in the game double, as a small text file: how the world starts, then what the
// player (and the game) do, step by step.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/game_world.h"

namespace offhand_sim {

struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A "hold-sprint until" that has not completed after this many frames fails the ride.
inline constexpr int holdUntilLimit = 600;
// The most frames one step may take, and the whole scenario (about 80 s natively, 9 minutes
// under wine): a typing slip of a few zeros is refused rather than played for hours.
inline constexpr int maxStepFrames = 1'000'000;
inline constexpr long long maxScenarioFrames = 10'000'000;
// The largest scenario file, refused before it is read: some two million one-frame steps, far
// more than any ride written by hand, whose steps still fit in memory (a few hundred MB).
inline constexpr std::uint64_t maxScenarioBytes = std::uint64_t{16} << 20;

// A line's number in a file, from 1: 64 bits, so that no file that a system can hold has more
// lines than it counts (a file of 2^31 empty lines is 2 GiB).
using LineNumber = std::int64_t;

// What the state file is when the ride starts, or when a step changes it.
struct StateFileSetup {
    enum class Kind { text, none, noFolder } kind = Kind::none;
    std::string text;
};

struct Step {
    enum class Kind {
        walkTo,
        walkToHorse,
        holdSprint,
        holdSprintUntil,
        wait,
        gameWears,
        stateFile
    };
    Kind kind = Kind::wait;
    LineNumber line = 0;
    std::string text;  // the line as written, without its comment, for the timeline
    int frames = 0;
    sim::Vec3 target{};
    std::string prompt{};    // holdSprintUntil: the prompt's text, as the plug-in shows it
    sim::OutfitItem item{};  // gameWears
    StateFileSetup stateFile{};
};

struct Scenario {
    std::string name;
    std::vector<sim::OutfitItem> wearing;
    StateFileSetup stateFile;
    bool hasHorse = true;
    sim::Vec3 horse{10.0f, 0.0f, 0.0f};
    sim::Vec3 player{30.0f, 0.0f, 0.0f};
    int holdFrames = 30;
    std::vector<Step> steps;
    long long mostFrames = 0;  // every step played to its length, each "until" to its limit
};

// Reads the whole file before anything runs; a bad line throws "file:line: what is wrong".
// The bytes are the file's as stored: LF or CRLF line ends, an optional UTF-8 byte-order mark.
Scenario parseScenario(std::string_view bytes, const std::string& fileName);

}  // namespace offhand_sim
