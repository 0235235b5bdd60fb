// The runner's command line, apart from main so that both builds test it.
#include "tools/offhand-sim/arguments.h"

#include <utility>

#include "tools/offhand-sim/nearest_word.h"

namespace offhand_sim {

// Sorts the arguments in one pass into options, option values and file names, then checks what
// only the whole list can show. Between arguments the loop remembers which option still waits for
// its value and whether "--" has gone by. Nothing is printed or thrown here: the first mistake
// stays in error, because later ones are written only while it is empty, and the caller decides
// what to do with it.
Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments out;
    std::vector<std::string> files;
    bool optionsEnded = false;
    std::optional<std::string>* valueOf = nullptr;  // the option whose value comes next
    for (const std::string& arg : args) {
        // A waiting option takes the next argument whatever it looks like: "--replay --trace"
        // replays a file named "--trace" and leaves tracing off.
        if (valueOf != nullptr) {
            *std::exchange(valueOf, nullptr) = arg;
        } else if (optionsEnded || !arg.starts_with("-") || arg == "-") {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--trace") {
            out.options.trace = true;
        } else if (arg == "--replay") {
            valueOf = &out.replay;
        } else if (arg == "--picture") {
            valueOf = &out.picture;
        } else if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--native" && out.error.empty()) {
            out.error =
                "--native is scripts/offhand-sim's choice of build and comes first, "
                "before the runner's arguments (every option: offhand-sim --help)";
        } else if (out.error.empty()) {
            const auto nearest = nearestWord(arg, {"--trace", "--replay", "--picture", "--help"});
            out.error = "unknown option " + arg +
                        (nearest ? "; the nearest is " + std::string(*nearest) : "") +
                        " (every option: offhand-sim --help)";
        }
    }
    // Still set after the loop, valueOf means that the list ended where a value was due.
    if (valueOf == &out.replay && out.error.empty()) {
        out.error = "--replay takes a recording file";
    } else if (valueOf == &out.picture && out.error.empty()) {
        out.error = "--picture takes the file to draw the ride in (an SVG)";
    } else if (out.replay && !files.empty() && out.error.empty()) {
        out.error = "--replay plays its recording, not a scenario file as well";
    }
    if (out.picture && out.picture->empty() && out.error.empty()) {
        out.error = "--picture takes the file to draw the ride in (an SVG), not an empty name";
    }
    if (files.size() > 1 && out.error.empty()) {
        out.error = "one scenario file at most, not " + std::to_string(files.size());
    }
    // With no file named, path keeps its default scenario.
    if (files.size() == 1) {
        out.path = files[0];
    }
    return out;
}

}  // namespace offhand_sim
