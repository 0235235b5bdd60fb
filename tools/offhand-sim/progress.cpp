// The progress line of a long ride on a terminal.
#include "tools/offhand-sim/progress.h"

#include <algorithm>
#include <chrono>

namespace offhand_sim {
namespace {

// Reports how far a ride has come, at a pace set by a clock passed in. Each finished frame is
// sifted first by its number, then by elapsed time, before a line is written. The width left on
// screen links one redraw to the next and to the wipe.
constexpr long long framesBetweenLooks = 256;  // a frame takes 2 to 50 microseconds
constexpr double secondsBetweenDraws = 0.2;
constexpr double secondsBetweenLines = 2.0;

}  // namespace

// The start time is read through the member because the parameter has been moved from; this needs
// clock_ declared before start_.
Progress::Progress(std::ostream& out, long long total, bool exact, std::function<double()> clock,
                   double quiet, bool lines)
    : out_(out),
      total_(total),
      exact_(exact),
      clock_(std::move(clock)),
      quiet_(lines ? std::max(quiet, secondsBetweenLines) : quiet),
      lines_(lines),
      start_(clock_()) {}

void Progress::frameDone(long long frame) {
    if (frame % framesBetweenLooks != 0) {
        return;
    }
    const double now = clock_();
    const double between = lines_ ? secondsBetweenLines : secondsBetweenDraws;
    // A negative lastDrawn_ means nothing is drawn yet, so only the quiet time holds back the
    // first line.
    if (now - start_ < quiet_ || (lastDrawn_ >= 0.0 && now - lastDrawn_ < between)) {
        return;
    }
    lastDrawn_ = now;
    // Whole-number division rounds down: frame 512 of 1000 gives 51 %.
    const std::string line = "  frame " + std::to_string(frame) + " of " +
                             (exact_ ? "" : "at most ") + std::to_string(total_) + " (" +
                             std::to_string(total_ > 0 ? frame * 100 / total_ : 100) + " %)";
    if (lines_) {
        out_ << "offhand-sim: " << line.substr(2) << '\n' << std::flush;
        return;
    }
    // Spaces wipe what a longer line before left; no terminal escapes, which not every
    // console takes.
    const std::size_t wipe = shownWidth_ > line.size() ? shownWidth_ - line.size() : 0;
    out_ << '\r' << line << std::string(wipe, ' ') << std::flush;
    // Counts the blanks too, so the width never shrinks between wipes.
    shownWidth_ = line.size() + wipe;
}

// Plain lines leave the width at 0, so nothing is written for them.
void Progress::clear() {
    if (shownWidth_ > 0) {
        out_ << '\r' << std::string(shownWidth_, ' ') << '\r';
        shownWidth_ = 0;
    }
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace offhand_sim
