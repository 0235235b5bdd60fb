// The two subjects that the hand-worked cases run against: the plug-in, in the game double, and
// the frame model, which was written apart from it. Each takes a start-up and frames in the same
// terms and gives what it did in the same terms, so that one table of cases pins both.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/frame_model.h"
#include "sim/game_folder.h"
#include "src/holster/holster_prompts.h"
#include "src/persistence/holster_state.h"

namespace plugin_and_model {

// The three persisted values, in the subjects' common terms.
struct Values {
    std::uint32_t component = 0;
    bool worn = false;
    bool previous = false;
    friend bool operator==(const Values&, const Values&) = default;
};
inline void PrintTo(const Values& v, std::ostream* out) {
    *out << "{" << v.component << ", " << v.worn << ", " << v.previous << "}";
}

// The game's answers that both subjects are given. The ids and the ped are negative so that a
// slot that is not zero-extended shows as a whole 64-bit number in the calls. No two of the six
// coordinates are alike, so that the distance's arguments show each in its place.
inline constexpr std::int32_t ped = -5;
inline constexpr std::int32_t horse = 514;
inline constexpr std::int32_t horseGroup = 771;
inline constexpr std::int32_t removeId = -2;
inline constexpr std::int32_t retrieveId = -1;
inline constexpr float playerAt[3] = {20.0f, -2.0f, 0.25f};
inline constexpr float horseAt[3] = {10.0f, 4.0f, -0.5f};

// What the game answers in one frame; every other answer is the world's above.
struct FrameAnswers {
    bool wearing = false;                   // isWearingCategory(ped, holsters_left)
    float distance = 10.0f;                 // distanceBetweenCoords
    std::int32_t count = 0;                 // componentCount
    std::vector<std::uint32_t> components;  // componentAtIndex(i), 0 past the end
    bool removeCompleted = false;
    bool retrieveCompleted = false;
    bool dictionaries = true;     // animDictExists, for either dictionary
    bool refreshBlocked = false;  // variationRefreshBlocked
};

// What a subject did in a start-up or a frame.
struct Outcome {
    std::vector<std::string> calls;       // the native calls, as the game double's trace shows them
    std::vector<std::string> fileEvents;  // "load \"...\"" and "save \"...\"", in order
    std::vector<std::string> doings;      // both, in their order
    Values after;                         // the three values afterwards
    std::optional<std::string> file;      // the state file's bytes afterwards; none: no file
    int scratchBuffers = 0;  // distinct buffers that componentAtIndex was given, in the frame
};

// The plug-in's controller, linked in and run in the game double, a frame at a time.
class PluginSubject {
  public:
    static constexpr const char* name = "plug-in";
    // What each failure of a case says of its subject.
    static constexpr const char* blame = "the plug-in (src/), in the game double";
    // False where the platform does not show the plug-in's reads of the file (Windows).
    static bool seesLoads();

    // A fresh game folder whose state file holds `file` (none: no file), then the start-up.
    Outcome startUp(const std::optional<std::string>& file);
    Outcome frame(const FrameAnswers& answers);
    // The file as another program leaves it between two frames (none: removed).
    void editFile(const std::optional<std::string>& bytes);

  private:
    Outcome outcome();

    std::optional<sim::GameFolder> folder_;
    offhand::HolsterState state_;
    offhand::HolsterPrompts prompts_;
};

// The frame model, given the same answers.
class ModelSubject {
  public:
    static constexpr const char* name = "model";
    static constexpr const char* blame =
        "the frame model: where the plug-in passes, model/frame_model.cpp holds another copy of "
        "a fact of the plug-in's headers (a prompt text, the reach, the holster set, a native): "
        "see CONTRIBUTING.md, To change ... (the soak names which)";
    static bool seesLoads() { return true; }

    Outcome startUp(const std::optional<std::string>& file);
    Outcome frame(const FrameAnswers& answers);
    void editFile(const std::optional<std::string>& bytes);

  private:
    Outcome outcome(const std::vector<frame_model::Event>& events) const;

    frame_model::FrameModel model_;
    frame_model::StateFile file_;
};

}  // namespace plugin_and_model
