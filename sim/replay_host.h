// The host of a replay: the plug-in's doings in a frame are held one by one against a recorded
// frame as they happen, each native answered with the recorded answer, the state file holding at
// each recorded load what the recorded game's file held there; the frame ends at the first doing
// that the recorded frame does not hold, so that no frame runs on past its recording.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "sim/host_call.h"
#include "sim/sim_api.h"
#include "src/recorder/recording_format.h"

namespace sim {

// What the game double answers the next frame from, handed to it before the frame
// (GameDouble::replay): plain data that the double reads and moves along, asking nothing of
// the replay.
struct ReplayedFrame {
    const offhand::recording::RecordedFrame* recorded = nullptr;  // none: no replay
    bool complete = true;  // the recording holds the frame's end; else it is cut inside it
    std::size_t next = 0;  // the recorded item that the plug-in's next doing is held against
    // The plug-in did what the recorded frame does not hold at `next` (or went past its end),
    // and its frame was ended there; the doing is the trace's last.
    bool left = false;
    // What the double could not lay out for the frame (a state file on a full disk): the run's
    // own failure, which makes the plug-in's frame say nothing of it; empty where all is laid out.
    std::string fault;
};

// Hands the recorded frame to the double for the next frame and lays out the state file for
// the loads before its first native; null ends the replay. The frame must stay alive until the
// frame has run.
SIM_API void replayFrame(const offhand::recording::RecordedFrame* frame, bool complete = true);

// A native call, a save or a wait of the trace as a recorded item; nothing for the others
// (the loads too where the platform does not show them).
SIM_API std::optional<offhand::recording::RecordedItem> recordedItemOf(const HostCall& call);

// The recorded item that the plug-in's next doing would be held against: `next`, past the loads
// that the platform does not show.
SIM_API std::size_t nextFollowedItem(const ReplayedFrame& replay);

// For the double. The recorded answer to the call, as the plug-in reads it, when it is the one
// that the recorded frame holds next.
std::optional<ResultSlots> recordedAnswer(const ReplayedFrame& replay, const HostCall& call);
// Holds a doing (native, load, save, wait) against the recorded frame and moves past it, laying
// out the loads that follow a native; false when it is not the one recorded (`left` is set).
bool followRecording(ReplayedFrame& replay, const HostCall& call);

}  // namespace sim
