// offhand-sim: plays a ride against the plug-in in the game double and prints what a player
// would see and what the plug-in did, frame by frame.
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "tools/offhand-sim/arguments.h"
#include "tools/offhand-sim/exit_codes.h"
#include "tools/offhand-sim/recording_reader.h"
#include "tools/offhand-sim/replay.h"
#include "tools/offhand-sim/ride.h"
#include "tools/offhand-sim/scenario_file.h"
#include "tools/offhand-sim/wide_arguments.h"

namespace {

// The one help of the runner; scripts/offhand-sim passes --help through to it.
constexpr const char* usage =
    "usage: scripts/offhand-sim [--native] [--trace] [--picture FILE.svg] [--] [SCENARIO_FILE]\n"
    "       scripts/offhand-sim [--native] [--trace] [--picture FILE.svg] --replay RECORDING_FILE\n"
    "The script builds what changed, then runs this program with the arguments after --native,\n"
    "as they stand: it plays SCENARIO_FILE (scenarios/default-ride.txt when none is given)\n"
    "against the plug-in in the game double and prints its timeline.\n"
    "  --native  (the script's, and first) the plug-in's code linked into a Linux program, not\n"
    "            the real OffHandHolster.asi under wine; the same timeline, faster\n"
    "  --trace   every native call, decoded, under its frame\n"
    "  --picture draws the ride (or the replay) in FILE.svg as well, for a browser\n"
    "  --replay  plays a recording (Tandrel/offhand-recording.txt of the recorder\n"
    "            build) instead: the recorded game's answers to the plug-in as it\n"
    "            is now, its timeline, the first frame whose calls differ from the\n"
    "            recorded ones (exit code 1), and what the recorded game did that\n"
    "            the game double never does; a bad recording is exit code 2, one\n"
    "            cut short (it matches up to the cut) exit code 3\n"
    "  --help    this text\n"
    "  --        ends the options (for a file whose name starts with -)\n"
    "Scenario file: one directive per line, # starts a comment, CRLF or LF line ends;\n"
    "a \"TEXT\" ends its line and knows the escapes \\n \\t \\\\ \\\" \\xHH. First the start,\n"
    "each directive once but wear (defaults in brackets):\n"
    "  wear COMPONENT [in CATEGORY]   worn; a game name or 0x hash\n"
    "  state-file \"TEXT\" | none | no-folder   the state file [none]\n"
    "  horse X Y Z | horse none       where the horse stands [10 0 0]\n"
    "  player X Y Z                   where the player stands [30 0 0]\n"
    "  hold-time FRAMES               sprint held this long completes a prompt [30]\n"
    "then the steps:\n"
    "  walk-to horse FRAMES | walk-to X Y Z FRAMES\n"
    "  hold-sprint FRAMES | hold-sprint until remove | hold-sprint until retrieve\n"
    "                                 (or the prompt's text in quotes, as the game shows it)\n"
    "  wait FRAMES | game-wears COMPONENT [in CATEGORY] | state-file ... (as above)\n"
    "X Y Z are decimal numbers, FRAMES 1 to 1000000; a scenario takes at most\n"
    "10000000 frames, an \"until\" counted as 600. Exit code 2, before anything runs:\n"
    "a bad line, told as file:line: what is wrong, a file that cannot be opened,\n"
    "with why, or one larger than the runner takes. Exit code 1: a \"hold-sprint until\"\n"
    "that did not complete within 600 frames. A long run shows how many frames it has\n"
    "played (on a terminal in one line, piped every few seconds on standard error);\n"
    "Ctrl-C or any signal ends it between frames (exit code 130, or 128 and the\n"
    "signal's number), its game folder removed. A replay: exit code 1 at the first\n"
    "difference, 3 when the recording is cut short (it matches up to the cut). Exit\n"
    "code 4: the runner's or the script's own failure (a build that fails, a temporary\n"
    "folder it cannot use, an output that takes nothing, no memory left), with why.\n";

// Whether the timeline goes to a terminal (a console on Windows), where progress may show.
bool outputIsTerminal() {
#ifdef _WIN32
    // GetConsoleMode fails on a handle that is no console, such as a file or a pipe, so its
    // success is the answer and the mode it fills in is not used.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDOUT_FILENO) == 1;
#endif
}

// The part both entry points share: parses, answers help or a bad command line at once, and
// otherwise plays a recording or a scenario and returns the exit code. It expects the arguments
// without the program's name, since parseArguments would take that name for a scenario file.
int run(const std::vector<std::string>& args) {
    offhand_sim::Arguments arguments = offhand_sim::parseArguments(args);
    if (arguments.help) {
        std::cout << usage;
        return 0;
    }
    // Looked at only after help, so "--help --bogus" prints the usage and gives 0, while "--bogus"
    // alone ends here with 2 before a file is opened.
    if (!arguments.error.empty()) {
        std::cerr << "offhand-sim: " << arguments.error << "\n";
        return offhand_sim::exitRefused;
    }
    // parseArguments leaves the progress settings alone, so they are filled in here, before the
    // options are handed on. Off a terminal the progress lines go to standard error, which keeps
    // them out of a timeline that is piped or saved from standard output.
    arguments.options.progress = outputIsTerminal();
    if (!arguments.options.progress) {
        arguments.options.progressLines = &std::cerr;
    }
    // The lambda holds the loading as well as the playing, so neither starts until playDrawing
    // calls it. It captures by reference and reads arguments, which therefore has to stay alive
    // and unchanged until playDrawing returns.
    const int code = offhand_sim::playDrawing(
        "offhand-sim", arguments.picture, arguments.replay.has_value(), arguments.options, [&] {
            try {
                // A replay wins over path, which still holds the default scenario here:
                // parseArguments has already refused a scenario file given beside --replay.
                if (arguments.replay) {
                    // The recording is loaded before playRecording gets it, so a file that
                    // loadRecording refuses by throwing leaves no partial timeline. Only Stopped
                    // is caught below; other exceptions pass out of the lambda to its caller.
                    const offhand_sim::Recording recording =
                        offhand_sim::loadRecording(*arguments.replay);
                    return offhand_sim::playRecording(recording, arguments.options, std::cout);
                }
                const offhand_sim::Scenario scenario = offhand_sim::loadScenario(arguments.path);
                return offhand_sim::playScenario(scenario, arguments.options, std::cout);
            } catch (const offhand_sim::Stopped& stopped) {  // while the file was read
                // This wording fits only a stop during loading. The play functions are inside the
                // same try, so a Stopped that escaped one of them after some frames would be
                // reported with this line as well.
                std::cout << "Interrupted before the first frame\n";
                return stopped.exitCode;
            }
        });
    // Has to come after the last write to std::cout: output may sit in a buffer until the flush,
    // and a full disk may show only then. A ride that ended with 0 gives 4 if its timeline did not
    // get out.
    return offhand_sim::checkOutput("offhand-sim", std::cout, std::cerr, code);
}

}  // namespace

#ifdef _WIN32
// The wide entry point receives the arguments as UTF-16, so names outside the system's code page
// survive. They are turned into UTF-8 because the rest of the runner works on such strings;
// picturePath, for one, reads its bytes as UTF-8.
int wmain(int argc, wchar_t** argv) {
    // The same bytes as the native build: no CR before each line end.
    _setmode(_fileno(stdout), _O_BINARY);
    // Both streams are switched before run writes anything, since text mode would already have
    // turned each "\n" of earlier output into CR LF.
    _setmode(_fileno(stderr), _O_BINARY);
    return run(offhand_sim::utf8Arguments(argc, argv));
}
#else
int main(int argc, char** argv) {
    // Starts at argv + 1 to leave out the program's name. Called with no arguments, argc is 1 and
    // the list is empty, which plays the default scenario.
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
