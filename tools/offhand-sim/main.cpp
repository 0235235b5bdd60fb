// offhand-sim: plays a ride against the plug-in in the game double and prints what a player
// would see and what the plug-in did, frame by frame.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "ride.h"
#include "scenario.h"

namespace {

constexpr const char* usage =
    "usage: offhand-sim [--trace] [--] [SCENARIO_FILE]\n"
    "Plays SCENARIO_FILE (default: scenarios/default-ride.txt) against the plug-in in the\n"
    "game double and prints the timeline. --trace adds every native call; -- ends the\n"
    "options. The file format: scripts/offhand-sim --help.\n";

int badArguments(const std::string& what) {
    std::cerr << "offhand-sim: " << what << "\n" << usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The same bytes as the native build: no CR before each line end.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    offhand_sim::RideOptions options;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || !arg.starts_with("-") || arg == "-") {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        } else {
            return badArguments("unknown option " + arg);
        }
    }
    if (files.size() > 1) {
        return badArguments("one scenario file at most, not " + std::to_string(files.size()));
    }
    try {
        const offhand_sim::Scenario scenario =
            offhand_sim::loadScenario(files.empty() ? "scenarios/default-ride.txt" : files[0]);
        return offhand_sim::playScenario(scenario, options, std::cout);
    } catch (const offhand_sim::ScenarioError& error) {
        std::cerr << "offhand-sim: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "offhand-sim: " << error.what() << "\n";
        return 3;
    }
}
