// The situations in which the recording cannot be made or written, each made real in a game
// folder before the plug-in loads, and one ride at the horse to play in each: with the
// recorder and without it (the plain DLL under wine; natively the same program with its
// recorder paused, which then passes every call on and opens nothing), for side-by-side checks.
#pragma once

#include <string>
#include <vector>

#include "tests/recorder/recording_frames.h"

namespace recorder_tests {

inline constexpr const char* earlierRecording = "an earlier recording, not to be touched\n";

// What Tandrel/offhand-recording.txt holds after the ride.
enum class RecordingAfter { written, none, untouched, cut };

// The first line of what rideAtTheHorse gives where the situation cannot be made real.
inline constexpr const char* notMadeHere = "cannot be made here: ";

struct RecordingSituation {
    const char* name;
    RecordingAfter after;
    // Turns a game folder whose state file holds "2779093147 1 1" into the situation; gives
    // why it cannot be made real here, or nullptr.
    const char* (*setUp)();
    void (*release)() = nullptr;
};

void PrintTo(const RecordingSituation& situation, std::ostream* out);
const std::vector<RecordingSituation>& recordingSituations();

// "" when the recording's name holds what the row says, else what it holds.
std::string checkRecording(const RecordingSituation& situation);

// In a fresh game folder: the situation, then the plug-in from start-up to a remove at the
// horse, a walk away and back, a retrieve; each frame's calls, loads and saves (as
// traceFrames gives them) and the state file's bytes after it; with the recorder, a fault of the
// recording's as a last frame. Where the situation cannot be made real, one line of notMadeHere.
std::vector<Frame> rideAtTheHorse(const RecordingSituation& situation, bool withRecorder);

}  // namespace recorder_tests
