// A call that the game double saw, in the recording's terms: what the replay compares with the
// recorded calls, and what the tests write as a recording would.
#pragma once

#include "sim/host_call.h"
#include "src/recorder/recording_format.h"

namespace offhand_sim {

// Arguments by the catalogue's kinds (strings by their text, buffers numbered by first use),
// and the answer as the game double gave it.
offhand::recording::RecordedCall recordedCallOf(const sim::HostCall& call);

}  // namespace offhand_sim
