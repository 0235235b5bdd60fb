// offhand-sim: plays a ride against the plug-in in the game double and prints what a player
// would see and what the plug-in did, frame by frame.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "tools/offhand-sim/arguments.h"
#include "tools/offhand-sim/exit_codes.h"
#include "tools/offhand-sim/picture.h"
#include "tools/offhand-sim/recording_reader.h"
#include "tools/offhand-sim/replay.h"
#include "tools/offhand-sim/ride.h"
#include "tools/offhand-sim/scenario_file.h"

namespace {

constexpr const char* usage =
    "usage: offhand-sim [--trace] [--picture FILE.svg] [--] [SCENARIO_FILE]\n"
    "       offhand-sim [--trace] [--picture FILE.svg] --replay RECORDING_FILE\n"
    "Plays SCENARIO_FILE (default: scenarios/default-ride.txt) against the plug-in in the\n"
    "game double and prints the timeline. --trace adds every native call; -- ends the\n"
    "options. --replay plays a recording's answers to the plug-in and compares its calls.\n"
    "--picture draws the ride (or the replay) in FILE.svg as well, for a browser.\n"
    "The file format: scripts/offhand-sim --help.\n";

// Whether the timeline goes to a terminal (a console on Windows), where progress may show.
bool outputIsTerminal() {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDOUT_FILENO) == 1;
#endif
}

// A signal (Ctrl-C, SIGTERM as `timeout` sends it, twice too) ends the ride between frames, and
// a replay within a line of its recording, with its output so far and its game folder removed,
// and the exit code that the signal gives.
#ifdef _WIN32
BOOL WINAPI onConsoleBreak(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    offhand_sim::requestStop(offhand_sim::interruptedExit);
    return TRUE;
}

void stopOnInterrupt() {
    SetConsoleCtrlHandler(onConsoleBreak, TRUE);
}
#else
void onSignal(int signal) {
    offhand_sim::requestStop(offhand_sim::exitBySignal + signal);
}

void stopOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}
#endif

int run(const std::vector<std::string>& args) {
    offhand_sim::Arguments arguments = offhand_sim::parseArguments(args);
    if (arguments.help) {
        std::cout << usage;
        return 0;
    }
    if (!arguments.error.empty()) {
        std::cerr << "offhand-sim: " << arguments.error << "\n";
        return offhand_sim::exitRefused;
    }
    arguments.options.progress = outputIsTerminal();
    if (!arguments.options.progress) {
        arguments.options.progressLines = &std::cerr;
    }
    std::optional<offhand_sim::Picture> picture;
    std::filesystem::path pictureAt;
    if (arguments.picture) {
        pictureAt = offhand_sim::picturePath(*arguments.picture);
        arguments.options.picture = &picture.emplace(arguments.replay.has_value());
    }
    stopOnInterrupt();
    int code = offhand_sim::runReporting("offhand-sim", std::cerr, [&] {
        if (arguments.replay) {
            try {
                const offhand_sim::Recording recording =
                    offhand_sim::loadRecording(*arguments.replay);
                return offhand_sim::playRecording(recording, arguments.options, std::cout);
            } catch (const offhand_sim::Stopped& stopped) {  // while the recording was read
                std::cout << "Interrupted before the first frame\n";
                return stopped.exitCode;
            }
        }
        const offhand_sim::Scenario scenario = offhand_sim::loadScenario(arguments.path);
        return offhand_sim::playScenario(scenario, arguments.options, std::cout);
    });
    if (picture && code != offhand_sim::exitRefused && code != offhand_sim::exitFault) {
        // The ride so far, an interrupted one too.
        const int drawn = offhand_sim::runReporting("offhand-sim", std::cerr, [&] {
            offhand_sim::writePicture(*picture, pictureAt, *arguments.picture);
            return code;
        });
        code = drawn == code || code >= offhand_sim::exitBySignal ? code : drawn;
    }
    return offhand_sim::checkOutput("offhand-sim", std::cout, std::cerr, code);
}

#ifdef _WIN32
std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}
#endif

}  // namespace

#ifdef _WIN32
// The wide arguments, as UTF-8: the narrow ones are in the code page and lose other letters.
int wmain(int argc, wchar_t** argv) {
    // The same bytes as the native build: no CR before each line end.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(utf8(argv[i]));
    }
    return run(args);
}
#else
int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
