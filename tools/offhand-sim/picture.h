// The picture of a ride or a replay: one self-contained SVG drawn from what each frame changed,
// gathered per column of its width, so that its size and the time it takes grow with the
// picture and not with the ride's frames.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace offhand_sim {

// What one frame showed, as the timeline saw it. The texts are the game double's or the
// recording's own and are escaped when the picture is drawn.
struct FrameSeen {
    static constexpr std::size_t mostPrompts = 2;  // the plug-in's two

    float distance = 0.0f;
    bool inReach = false;
    bool sprintHeld = false;
    bool wearsLeftHolster = false;  // something worn in "holsters_left" at the frame's end
    bool stripped = false;          // the plug-in stripped that category in the frame
    int dualWield = -1;             // the unlock at the frame's end: 1 on, 0 off, -1 not known
    std::array<const std::string*, mostPrompts> promptText{};  // null: no such prompt
    std::array<bool, mostPrompts> promptShown{};
    std::vector<std::string_view> completed;  // the prompts that reported completion
    // The state file's bytes at each load (none: it did not open) and each save.
    std::vector<const std::optional<std::string>*> loads;
    std::vector<std::string_view> saves;
    std::vector<std::string_view> notes;  // what the game or the player did before it

    void clear();
};

class Picture {
  public:
    // The columns of the frame axis: a ride of more frames gathers several in each.
    static constexpr std::size_t columns = 800;
    // The kinds of finding that get a lane of their own; the rest are counted in one line.
    static constexpr std::size_t mostFindingLanes = 8;

    // `replay`: a replay's picture, which has no sprint lane (a recording does not tell it).
    explicit Picture(bool replay = false) : replay_(replay) {}

    // The timeline's first line ("Scenario ...", "Recording ...") and its end line.
    void heading(std::string_view text) { heading_ = text; }
    void ending(std::string_view text) { ending_ = text; }
    // A scenario's step, told in the next frame ("line 8: walk-to horse 60").
    void step(std::string_view text) { pendingSteps_.emplace_back(text); }
    // The next frame, numbered one after the last.
    void frame(const FrameSeen& seen);
    // The frame axis runs at least to `frames` (a replay's recording, beyond its first difference).
    void extendTo(long long frames);
    void difference(long long frame, std::string_view recorded, std::string_view replayed);
    // Where the recording ends short of a whole one, and why.
    void cut(long long frame, std::string_view why);
    // The recorded game did what the game double never does, through `native`, in each of the
    // frames `first` to `last`.
    void found(std::string_view native, long long first, long long last);

    std::string svg() const;

  private:
    // Frames counted in a column, the first and the last of them.
    struct Span {
        long long count = 0, first = 0, last = 0;
    };
    struct Mark : Span {
        std::string text;  // the first one's
    };
    struct Distance {
        bool known = false;
        double first = 0, last = 0, least = 0, most = 0;
        long long leastAt = 0, mostAt = 0;  // the frames where each was first seen
        Distance& operator+=(const Distance& later);
    };
    enum Bar : std::size_t { prompt0, prompt1, sprint, worn, strip, dualWield, barCount };
    enum MarkLane : std::size_t { completed, loaded, saved, game, steps, markCount };
    struct Column {
        Span frames;
        Distance distance;
        long long inReach = 0;
        std::array<Span, barCount> bars{};
        std::array<Mark, markCount> marks{};
        std::array<long long, mostFindingLanes> found{};  // frames, per lane of `findings_`
    };
    Column& columnOf(long long frame);

    bool replay_;
    std::string heading_;
    std::string ending_;
    std::vector<std::string> pendingSteps_;
    std::vector<Column> columns_;
    long long width_ = 1;  // frames per column
    long long frames_ = 0;
    long long played_ = 0;
    std::array<std::string, FrameSeen::mostPrompts> promptNames_;
    std::optional<long long> differenceFrame_;
    std::string recorded_;
    std::string replayed_;
    std::optional<long long> cutFrame_;
    std::string cutWhy_;
    std::vector<std::string> findings_;  // the natives that have a lane, in their order
    std::set<std::string, std::less<>> kindsBeyond_;  // the natives found beyond those
};

// Where a picture asked for as `path` (UTF-8) goes: made absolute before the ride moves into its
// game folder.
std::filesystem::path picturePath(const std::string& path);
// Writes the picture there; a write that does not land throws with the reason, naming `given`.
void writePicture(const Picture& picture, const std::filesystem::path& at,
                  const std::string& given);

}  // namespace offhand_sim
