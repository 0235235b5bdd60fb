// What a recorded game answered that the game double never gives, native by native: the
// questions that only the game can answer, as a replay ends with them.
#pragma once

#include <string>
#include <vector>

#include "tools/offhand-sim/recording_reader.h"

namespace offhand_sim {

// One line per finding, "NATIVE: what, in N frames (first: frame F)"; none when the recorded
// game kept to what the double gives.
std::vector<std::string> beyondTheDouble(const Recording& recording);

}  // namespace offhand_sim
