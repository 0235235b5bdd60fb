// Plays a scenario against the plug-in in the game double and writes its timeline.
#pragma once

#include <ostream>

#include "tools/offhand-sim/scenario.h"

namespace offhand_sim {

struct RideOptions {
    bool trace = false;     // every native call under its frame
    bool progress = false;  // a line of how far a long ride has come, for a terminal
};

// Returns 0, or 1 when a "hold-sprint until" prompt never completed.
int playScenario(const Scenario& scenario, const RideOptions& options, std::ostream& out);

}  // namespace offhand_sim
