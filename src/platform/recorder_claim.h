// Which recorder build makes the game's one recording: two copies of it (Windows' "keep both
// files" leaves OffHandHolster-recorder (2).asi beside the first) would offer every prompt
// twice, both save the one state file and both write into the one recording.
#pragma once

namespace offhand::platform {

// True where another recorder build in this process holds the recording; otherwise this one
// holds it from now on (asked again, it still does) until releaseRecording. On Windows the
// claim is a named object of the process; natively a program links in one recorder at most.
bool anotherRecorderRuns() noexcept;
// The DLL goes: a copy that starts later may take the recording.
void releaseRecording() noexcept;

}  // namespace offhand::platform
