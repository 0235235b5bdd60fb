// What a run of the runner throws, as its message and exit code.
#include "tools/offhand-sim/exit_codes.h"

#include <exception>
#include <new>

#include "tools/offhand-sim/recording_reader.h"
#include "tools/offhand-sim/scenario.h"

namespace offhand_sim {

// Settles how a run ends: an exception becomes a line on err and an exit code, and a last flush of
// the output can still turn that code into a fault.
int runReporting(std::string_view program, std::ostream& err, const std::function<int()>& run) {
    try {
        return run();
    } catch (const RecordingError& error) {
        err << program << ": " << error.what() << "\n";
        return exitRefused;
    } catch (const ScenarioError& error) {
        err << program << ": " << error.what() << "\n";
        return exitRefused;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler must stand before the general
        // one to be reached.
        err << program
            << ": the runner ran out of memory (the system, or a limit such as "
               "ulimit -v, gave it no more)\n";
        return exitFault;
    } catch (const std::exception& error) {
        err << program << ": " << error.what() << "\n";
        return exitFault;
    }
}

int checkOutput(std::string_view program, std::ostream& out, std::ostream& err, int code) {
    // A stream keeps its failed state, so this catches earlier lost writes too.
    if (out.flush()) {
        return code;
    }
    err << program << ": the output could not be written (a full disk, a closed pipe)\n";
    // 130 stays 130, while 0 to 3 become 4.
    return code >= exitBySignal ? code : exitFault;
}

}  // namespace offhand_sim
