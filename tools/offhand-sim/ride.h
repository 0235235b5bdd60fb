// Plays a scenario against the plug-in in the game double and writes its timeline.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/offhand-sim/picture.h"
#include "tools/offhand-sim/progress.h"
#include "tools/offhand-sim/scenario.h"
#include "tools/offhand-sim/stop_request.h"

namespace sim {
class ReplayHost;
}

namespace offhand_sim {

struct RideOptions {
    bool trace = false;     // every native call under its frame
    bool progress = false;  // a line of how far a long ride has come, for a terminal
    // Where a plain line of how far it has come goes every few seconds instead (standard error
    // when the timeline is piped); none: nowhere.
    std::ostream* progressLines = nullptr;
    Picture* picture = nullptr;  // drawn from the frames as they run, when one is asked for
};

// Makes `progress` show how far a ride or a replay of `total` frames has come, as the options
// say; leaves it empty when they ask for none. `out` is the timeline's stream.
void makeProgress(std::optional<Progress>& progress, const RideOptions& options, std::ostream& out,
                  long long total, bool exact);

// Frames of the plug-in in the game double, one after another, each told in a timeline line
// when something that a player would notice changed: the scenario's ride and the replay of a
// recording both run their frames through it.
class Timeline {
  public:
    Timeline(const RideOptions& options, std::ostream& out) : options_(options), out_(out) {}

    // What the game or the player did before the next frame, told in that frame's line.
    void note(std::string event) { pending_.push_back(std::move(event)); }
    // The state file as it is now, when something other than the plug-in changed it.
    void stateFileIs(std::optional<std::string> bytes) { lastFile_ = std::move(bytes); }
    const std::optional<std::string>& stateFile() const { return lastFile_; }
    int frames() const { return frame_; }
    // A progress line to wipe before each timeline line and to move on after each frame.
    void showProgress(Progress* progress) { progress_ = progress; }
    // Where a timeline line goes, with the progress line wiped first.
    std::ostream& print() {
        if (progress_ != nullptr) {
            progress_->clear();
        }
        return out_;
    }
    // The replay whose recorded loads the picture shows; none in a scenario's ride.
    void followReplay(const sim::ReplayHost* replay) { replay_ = replay; }

    // Runs one frame, in which the plug-in is told `distance` to the horse. Gives the text of the
    // prompt that had completed for it, or "". Throws Stopped instead when requestStop() came.
    std::string runFrame(float distance);

  private:
    void showInPicture(float distance, bool inReach, std::span<const std::string> notes);

    const RideOptions& options_;
    std::ostream& out_;
    std::vector<std::string> pending_;
    std::optional<std::string> lastFile_;
    int frame_ = 0;
    bool lastInReach_ = false;
    std::uint32_t lastHeld_ = 0;
    Progress* progress_ = nullptr;
    const sim::ReplayHost* replay_ = nullptr;
    FrameSeen seen_;  // kept between frames for its buffers
};

// Returns 0, 1 when a "hold-sprint until" prompt never completed, or interruptedExit when
// requestStop() came first.
int playScenario(const Scenario& scenario, const RideOptions& options, std::ostream& out);

// Runs `play` (a ride or a replay) as runReporting does for `program`, signals asking it to stop,
// then draws its picture at `picturePath` when one is asked for (a replay's when `replay`), an
// interrupted ride's too. Gives the exit code.
int playDrawing(std::string_view program, const std::optional<std::string>& picturePath,
                bool replay, RideOptions& options, const std::function<int()>& play);

}  // namespace offhand_sim
