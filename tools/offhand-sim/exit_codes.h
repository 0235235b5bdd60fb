// The exit codes of offhand-sim and offhand-record, and the one mapping of what a run throws to
// its message and code.
#pragma once

#include <functional>
#include <ostream>
#include <string_view>

namespace offhand_sim {

inline constexpr int exitMatched = 0;   // the ride ran, the replay matched its recording
inline constexpr int exitDiffered = 1;  // a prompt never completed, a replayed frame differed
inline constexpr int exitRefused = 2;   // a file or an argument refused before anything ran
inline constexpr int exitCut = 3;       // the recording matched up to where its file is cut
// The runner itself failed: a plug-in that did not load, a write or read of its own that did
// not land (a game folder on a full disk, a recording's destination in no folder, the timeline's
// output), never told as the plug-in's doing.
inline constexpr int exitFault = 4;
// A signal ends a run with 128 and its number (Ctrl-C: 130), as a shell reports it.
inline constexpr int exitBySignal = 128;

// Runs `run` and gives its exit code; what it throws is written to `err` as "program: what"
// and given as exitRefused (a scenario or a recording refused) or exitFault (running out of
// memory among them, said as such).
int runReporting(std::string_view program, std::ostream& err, const std::function<int()>& run);

// `code`, or exitFault, said on `err`, where `out` did not take all that was written to it.
int checkOutput(std::string_view program, std::ostream& out, std::ostream& err, int code);

}  // namespace offhand_sim
