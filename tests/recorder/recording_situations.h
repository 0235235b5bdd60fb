// The situations in which the recording cannot be made or written, each made real in a game
// folder before the plug-in loads, and one ride at the horse to play in each: with the
// recorder and without it (the plain DLL under wine; natively the same program with its
// recorder paused, which then passes every call on and opens nothing), for side-by-side checks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/recorder/recording_frames.h"

namespace recorder_tests {

inline constexpr const char* earlierRecording = "an earlier recording, not to be touched\n";

// What Tandrel/offhand-recording.txt holds after the ride. `wholeLines`: a recording of the
// ride or of its first frames, ending on a whole line, maybe with a closing line. `nameTaken`:
// its header and "stopped NAME-TAKEN" alone in a file of its own, or (where the name cannot go
// without what it leads to, as a Unix link under wine) still the link, nothing written through.
enum class RecordingAfter { written, none, untouched, empty, wholeLines, nameTaken };

// The first line of what rideAtTheHorse gives where the situation cannot be made real.
inline constexpr const char* notMadeHere = "cannot be made here: ";

struct RecordingSituation {
    const char* name;
    RecordingAfter after;
    // Turns a game folder whose state file holds "2779093147 1 1" into the situation; gives
    // why it cannot be made real here, or nullptr.
    std::function<const char*()> setUp;
    std::function<void()> release = nullptr;
};

void PrintTo(const RecordingSituation& situation, std::ostream* out);

// The plug-in with its recorder or without: the recorder DLL or the plain one under wine;
// natively the one program with its recording layer running or paused.
void useRecorder(bool withRecorder);
const std::vector<RecordingSituation>& recordingSituations();

// The game folder on a small disk (scripts/lib/run_on_full_disk.sh with a size of 1m makes
// one) that has `bytes` left free, as the file system counts them, when the plug-in loads.
RecordingSituation diskWithFree(std::uint64_t bytes);
// The disk's block, by which free space goes up and down.
std::uint64_t diskBlock();

// "" when the recording's name holds what the row says, else what it holds.
std::string checkRecording(const RecordingSituation& situation);

// In a fresh game folder: the situation, then the plug-in from start-up to a remove at the
// horse, a walk away and back, a retrieve; each frame's calls, loads and saves (as
// traceFrames gives them) and the state file's bytes after it; with the recorder, a fault of the
// recording's as a last frame. Where the situation cannot be made real, one line of notMadeHere.
std::vector<Frame> rideAtTheHorse(const RecordingSituation& situation, bool withRecorder);

// The ride on a small disk left with each free size from none to `most`, by the disk's block,
// with the recorder and without: "" where each pair is the same, else the first difference and
// its free size; where the disk cannot be made, notMadeHere and why.
std::string rideAtEachFreeSize(std::uint64_t most);

}  // namespace recorder_tests
