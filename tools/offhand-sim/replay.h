// Replays a recording against the plug-in as it stands: the recorded game's answers frame by
// frame, the ride's timeline of it, the first difference from the recorded calls, and what the
// recorded game did that the game double never does.
#pragma once

#include <ostream>

#include "tools/offhand-sim/recording_reader.h"
#include "tools/offhand-sim/ride.h"

namespace offhand_sim {

// Returns 0 when every frame made the recorded calls, 1 at the first frame that did not.
int playRecording(const Recording& recording, const RideOptions& options, std::ostream& out);

}  // namespace offhand_sim
