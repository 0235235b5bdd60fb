// What a recorded game answered that the game double never gives, native by native: the
// questions that only the game can answer, as a replay ends with them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/offhand-sim/recording_reader.h"

namespace offhand_sim {

// The most calls that the look through takes beyond those that the replay played: a replay
// that differs early in a long recording of large changed frames ("~", each looked through
// whole) is not followed by a look through all of them. About half a second natively and a
// second under wine where every call of a frame of the most calls is a finding, as in the
// hostile replays' most-calls-changed.
inline constexpr std::uint64_t lookThroughAllowance = std::uint64_t{1} << 23;

// One line per finding, "NATIVE: what, in N frames (first: frame F)"; none when the recorded
// game kept to what the double gives. `playedCalls`: the calls (loads, saves and waits
// counted) of the frames that the replay played; the look through takes as many and the
// allowance, and the last line then says from which frame on it did not look.
// `found`, when given, is told each native's findings by the frames they were found in, as the
// look goes.
using FoundInFrames = std::function<void(std::string_view native, long long first, long long last)>;
std::vector<std::string> beyondTheDouble(const Recording& recording, std::uint64_t playedCalls = 0,
                                         const FoundInFrames& found = nullptr);

}  // namespace offhand_sim
