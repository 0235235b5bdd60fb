// How far a long ride has come: for a terminal one line, redrawn in place and wiped before
// each timeline line, so that what stays on the screen is the timeline alone; for a pipe or a
// file (standard error when the timeline is piped) a plain line every few seconds.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace offhand_sim {

class Progress {
  public:
    // `total` frames at most; `exact` when the ride takes all of them (no "hold-sprint until").
    // The line shows only when a ride runs longer than `quiet` seconds by `clock`.
    // `lines`: plain lines, each ended, one every few seconds, instead of one redrawn line.
    Progress(std::ostream& out, long long total, bool exact, std::function<double()> clock,
             double quiet = 1.0, bool lines = false);
    // Called after each frame; looks at the clock only now and then.
    void frameDone(long long frame);
    // Wipes the line, if one is shown.
    void clear();

  private:
    std::ostream& out_;
    long long total_;
    bool exact_;
    std::function<double()> clock_;
    double quiet_;
    bool lines_;
    double start_;
    double lastDrawn_ = -1.0;
    std::size_t shownWidth_ = 0;
};

// Seconds on a clock that only goes forward.
double steadySeconds();

}  // namespace offhand_sim
