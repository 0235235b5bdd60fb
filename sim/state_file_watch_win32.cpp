// Windows tells of changes in a folder only after the fact and never of reads, so the game
// double records no state file events there; the native build's trace carries them.
#include "sim/state_file_watch.h"

namespace sim {

bool stateFileEventsVisible() {
    return false;
}

void skipStateFileEvents() {}

std::vector<HostCall> takeStateFileEvents() {
    return {};
}

}  // namespace sim
