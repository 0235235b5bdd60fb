// The runner's command line: options, then at most one scenario file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/offhand-sim/ride.h"

namespace offhand_sim {

struct Arguments {
    RideOptions options;
    std::string path = "scenarios/default-ride.txt";
    std::optional<std::string> replay;   // a recording to replay in place of a scenario
    std::optional<std::string> picture;  // where the ride's picture (SVG) goes
    bool help = false;
    std::string error;  // what is wrong with the command line, if anything
};

// Arguments after the program's name; "--" ends the options. Help, when asked for, goes
// before any error.
Arguments parseArguments(const std::vector<std::string>& args);

}  // namespace offhand_sim
