// Plays a scenario against the plug-in in the game double and writes its timeline.
#pragma once

#include <ostream>

#include "tools/offhand-sim/scenario.h"

namespace offhand_sim {

struct RideOptions {
    bool trace = false;     // every native call under its frame
    bool progress = false;  // a line of how far a long ride has come, for a terminal
};

// What a shell reports for a program that Ctrl-C ended.
inline constexpr int interruptedExit = 130;

// Returns 0, 1 when a "hold-sprint until" prompt never completed, or interruptedExit when
// requestStop() came first.
int playScenario(const Scenario& scenario, const RideOptions& options, std::ostream& out);

// Stops the ride being played before its next frame, which then ends as at its end (the
// plug-in unloaded, its game folder removed). Safe in a signal handler and from any thread.
void requestStop();

}  // namespace offhand_sim
