// A ride in the game double written down as a recording, unfolded, from what the double itself
// saw (every call with its answer, every load and save): recordings for the replay's tests
// that do not depend on the recorder, and that a test can edit line by line.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The lines of a recording of a short ride with the linked plug-in: the holster worn and the
// state file "2779093147 1 1" at the start, a walk to the horse, the remove, a wait, the
// retrieve and a walk away. Frame k's first line is the one after frame k-1's "wait 0".
std::vector<std::string> rideRecordingLines();

// Lines joined, each ended with LF.
std::string joined(const std::vector<std::string>& lines);

}  // namespace testing_support
