// offhand-record: plays a scenario with the recorder build of the plug-in in the game double,
// prints its timeline as offhand-sim does, and keeps the recording it made.
#include <iostream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/offhand-sim/exit_codes.h"
#include "tools/offhand-sim/ride.h"
#include "tools/offhand-sim/scenario.h"
#include "tools/offhand-sim/scenario_file.h"
#include "tools/offhand-sim/stop_request.h"
#include "tools/record/plugin_choice.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    offhand_sim::RideOptions options;
    const bool trace = argc == 4 && std::string(argv[1]) == "--trace";
    if (argc != 3 && !trace) {
        std::cerr << "usage: offhand-record [--trace] SCENARIO_FILE RECORDING_FILE\n"
                     "Plays SCENARIO_FILE with the recorder build of the plug-in in the game "
                     "double, prints\nthe timeline (and with --trace every native call, as "
                     "offhand-sim does) and writes\nthe recording it made to RECORDING_FILE.\n";
        return offhand_sim::exitRefused;
    }
    options.trace = trace;
    offhand_sim::stopOnSignals();
    int code = offhand_sim::runReporting("offhand-record", std::cerr, [&] {
        offhand_record::keepRecordingAt(argv[argc - 1]);
        try {
            const offhand_sim::Scenario scenario = offhand_sim::loadScenario(argv[argc - 2]);
            return offhand_sim::playScenario(scenario, options, std::cout);
        } catch (const offhand_sim::Stopped& stopped) {  // while the scenario was read
            return stopped.exitCode;
        }
    });
    const offhand_record::KeepFailure& kept = offhand_record::keepFailure();
    if (!kept.why.empty()) {
        std::cerr << "offhand-record: " << kept.why << "\n";
        if (kept.made && code < offhand_sim::exitBySignal) {
            code = offhand_sim::exitFault;
        }
    }
    return offhand_sim::checkOutput("offhand-record", std::cout, std::cerr, code);
}
