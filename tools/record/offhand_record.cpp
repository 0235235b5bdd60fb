// offhand-record: plays a scenario with the recorder build of the plug-in in the game double,
// prints its timeline as offhand-sim does, and keeps the recording it made.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/offhand-sim/exit_codes.h"
#include "tools/offhand-sim/ride.h"
#include "tools/offhand-sim/scenario.h"
#include "tools/offhand-sim/scenario_file.h"
#include "tools/offhand-sim/wide_arguments.h"
#include "tools/record/plugin_choice.h"

namespace {

// The arguments after the program's name, as UTF-8 (the scenario's path as the runner reads it)
// and the recording's destination as a path.
int record(const std::vector<std::string>& args, const std::filesystem::path& destination) {
    offhand_sim::RideOptions options;
    std::vector<std::string> files;
    std::optional<std::string> picturePath;
    bool usable = true;
    // Options count only until the first file name: after it every argument is a file, so
    // "ride.txt -out.rec" names two files, while "ride.txt out.rec --trace" names three and is
    // refused.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--trace" && files.empty()) {
            options.trace = true;
        } else if (arg == "--picture" && files.empty() && i + 1 < args.size() &&
                   !args[i + 1].empty()) {
            // The increment steps over the option's value, so that the loop does not take it for a
            // file. A "--picture" with no value, or an empty one, falls to the next branch and is
            // refused.
            picturePath = args[++i];
        } else if (arg.starts_with("-") && files.empty()) {
            usable = false;
        } else {
            files.push_back(arg);
        }
    }
    // With exactly two files, files[1] is the last argument, the same one from which the caller
    // made `destination`; the empty path of a call without arguments never gets past here.
    if (files.size() != 2 || !usable) {
        std::cerr << "usage: offhand-record [--trace] [--picture FILE.svg] SCENARIO_FILE "
                     "RECORDING_FILE\n"
                     "Plays SCENARIO_FILE with the recorder build of the plug-in in the game "
                     "double, prints\nthe timeline (and with --trace every native call, as "
                     "offhand-sim does; with --picture\nits picture too) and writes the "
                     "recording it made to RECORDING_FILE.\n";
        return offhand_sim::exitRefused;
    }
    int code = offhand_sim::playDrawing("offhand-record", picturePath, false, options, [&] {
        // Set before the scenario is loaded and played, so that the destination is known by the
        // time there is a recording to keep.
        offhand_record::keepRecordingAt(destination);
        try {
            const offhand_sim::Scenario scenario = offhand_sim::loadScenario(files[0]);
            return offhand_sim::playScenario(scenario, options, std::cout);
        } catch (const offhand_sim::Stopped& stopped) {  // while the scenario was read
            return stopped.exitCode;
        }
    });
    const offhand_record::KeepFailure& kept = offhand_record::keepFailure();
    if (!kept.why.empty()) {
        std::cerr << "offhand-record: " << kept.why << "\n";
        // A recording that was made but not kept turns even a good run into a fault. A stop's code
        // stays: SIGTERM's 143 is not below 128, so the caller still sees the signal.
        if (kept.made && code < offhand_sim::exitBySignal) {
            code = offhand_sim::exitFault;
        }
    }
    return offhand_sim::checkOutput("offhand-record", std::cout, std::cerr, code);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // In text mode the C runtime would write each "\n" as "\r\n"; set before anything is printed.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The destination comes from the wide argument itself, with no detour through UTF-8.
    return record(offhand_sim::utf8Arguments(argc, argv),
                  argc > 1 ? std::filesystem::path(argv[argc - 1]) : std::filesystem::path());
}
#else
int main(int argc, char** argv) {
    return record(std::vector<std::string>(argv + 1, argv + argc),
                  argc > 1 ? std::filesystem::path(argv[argc - 1]) : std::filesystem::path());
}
#endif
