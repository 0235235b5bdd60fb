// A recording read back into the frames it stands for (counts and "~" lines expanded), and the
// game double's trace in the same form, so that tests can hold one against the other.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/host_call.h"

namespace recorder_tests {

// One frame: its events as lines ("entry", "load ...", "save ...", full call lines), its wait
// left out; where it could not be read, `fault` says why.
using Frame = std::vector<std::string>;

struct ExpandedRecording {
    std::vector<std::string> header;  // up to and without the first "entry"
    std::vector<Frame> frames;
    // The closing line's reason, after the header or after a frame: "SIZE-LIMIT",
    // "DISK-RESERVE", "FRAME-SIZE", "PLAIN-LOADED", "NAME-TAKEN", or none.
    std::string stopped;
    bool endsMidFrame = false;
    std::string fault;  // "" when every line was understood
};

ExpandedRecording expandRecording(const std::string& text);

// The native calls and the state file's loads and saves in the trace, one frame per wait, as
// the recording would write them: call lines without their answers (the trace has none).
std::vector<Frame> traceFrames(const std::vector<sim::HostCall>& trace);

// A recorded frame as traceFrames gives it: answers dropped from call lines; no "entry" (the
// trace has none) and no "load none" (the game double sees no read where the file does not open).
Frame withoutAnswers(const Frame& frame);

std::optional<std::string> readRecording();

}  // namespace recorder_tests
