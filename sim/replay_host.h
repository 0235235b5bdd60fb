// The host of a replay: the plug-in's doings in a frame are held one by one against a recorded
// frame as they happen, each native answered with the recorded answer, the state file holding at
// each recorded load what the recorded game's file held there; the frame ends at the first doing
// that the recorded frame does not hold, so that no frame runs on past its recording.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "sim/game_double.h"
#include "sim/host_call.h"
#include "sim/sim_api.h"
#include "src/recorder/recording_format.h"

namespace sim {

// How far the plug-in's frame followed its recorded frame.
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

// The replay's host: follows the double that it is handed, frame by frame, and answers each
// native of a frame with the recorded answer.
class SIM_API ReplayHost final : public CallFollower {
  public:
    explicit ReplayHost(GameDouble& game);
    ~ReplayHost();
    ReplayHost(const ReplayHost&) = delete;
    ReplayHost& operator=(const ReplayHost&) = delete;

    // Hands the recorded frame to the double for the next frame and lays out the state file for
    // the loads before its first native; null ends the replay. The frame must stay alive until
    // the frame has run.
    void replayFrame(const offhand::recording::RecordedFrame* frame, bool complete = true);
    // How the frame handed last was followed.
    const ReplayedFrame& followed() const { return replay_; }

    // The recorded answer to the call, as the plug-in reads it, when it is the one that the
    // recorded frame holds next.
    std::optional<ResultSlots> answer(const HostCall& call) const override;
    // Lays out the loads that follow a native; where the doing is not the one recorded, `left`
    // is set.
    void follow(const HostCall& call) override;
    bool left() const override { return replay_.left; }

  private:
    GameDouble& game_;
    ReplayedFrame replay_;
};

// A native call, a save or a wait of the trace as a recorded item; nothing for the others
// (the loads too where the platform does not show them).
SIM_API std::optional<offhand::recording::RecordedItem> recordedItemOf(const HostCall& call);

// The recorded item that the plug-in's next doing would be held against: `next`, past the loads
// that the platform does not show.
SIM_API std::size_t nextFollowedItem(const ReplayedFrame& replay);

}  // namespace sim
