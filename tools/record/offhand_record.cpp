// offhand-record: plays a scenario with the recorder build of the plug-in in the game double,
// prints its timeline as offhand-sim does, and keeps the recording it made.
#include <exception>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/offhand-sim/ride.h"
#include "tools/offhand-sim/scenario.h"
#include "tools/record/recording_loader.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    if (argc != 3) {
        std::cerr << "usage: offhand-record SCENARIO_FILE RECORDING_FILE\n"
                     "Plays SCENARIO_FILE with the recorder build of the plug-in in the game "
                     "double, prints\nthe timeline and writes the recording it made to "
                     "RECORDING_FILE.\n";
        return 2;
    }
    try {
        offhand_record::keepRecordingAt(argv[2]);
        const offhand_sim::Scenario scenario = offhand_sim::loadScenario(argv[1]);
        return offhand_sim::playScenario(scenario, {}, std::cout);
    } catch (const offhand_sim::ScenarioError& error) {
        std::cerr << "offhand-record: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "offhand-record: " << error.what() << "\n";
        return 3;
    }
}
