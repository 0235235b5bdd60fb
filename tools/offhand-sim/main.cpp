// offhand-sim: plays a ride against the plug-in in the game double and prints what a player
// would see and what the plug-in did, frame by frame.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "ride.h"
#include "scenario.h"

namespace {

constexpr const char* usage =
    "usage: offhand-sim [--trace] [SCENARIO_FILE]\n"
    "Plays SCENARIO_FILE (default: scenarios/default-ride.txt) against the plug-in in the\n"
    "game double and prints the timeline. --trace adds every native call.\n";

}  // namespace

int main(int argc, char** argv) {
    offhand_sim::RideOptions options;
    std::string path = "scenarios/default-ride.txt";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        } else if (arg.starts_with("-")) {
            std::cerr << "offhand-sim: unknown option " << arg << "\n" << usage;
            return 2;
        } else {
            path = arg;
        }
    }
    try {
        const offhand_sim::Scenario scenario = offhand_sim::loadScenario(path);
        return offhand_sim::playScenario(scenario, options, std::cout);
    } catch (const offhand_sim::ScenarioError& error) {
        std::cerr << "offhand-sim: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "offhand-sim: " << error.what() << "\n";
        return 3;
    }
}
