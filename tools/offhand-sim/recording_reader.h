// A recording of the game's answers to the plug-in (Tandrel/offhand-recording.txt), read whole
// before anything is replayed, and its frames one after another with the folding undone.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/host/recording_format.h"

namespace offhand_sim {

struct RecordingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One thing that happened in a recorded frame.
struct RecordedItem {
    enum class Type { native, load, save, wait };
    Type type = Type::native;
    offhand::recording::RecordedCall call;  // native
    std::optional<std::string> bytes;       // load (none: the file did not open), save
    std::uint32_t waitTime = 0;             // wait
    int line = 0;                           // the line of the recording that tells it
};
using RecordedFrame = std::vector<RecordedItem>;

// A stretch of the recording as the file folds it.
struct RecordedBlock {
    enum class Kind { full, changed, same };
    Kind kind = Kind::full;
    bool entry = false;   // the host called the script's entry before this frame
    RecordedFrame items;  // full: the frame, ending with its wait unless the recording ends inside
    std::vector<std::pair<std::size_t, offhand::recording::RecordedCall>> changes;  // changed
    long long count = 1;  // same: how many frames
    int line = 0;         // changed, same: the line that folds them
};

struct Recording {
    std::string fileName;
    std::string plugin;   // the recorded plug-in's version
    std::string started;  // when the recording began, as written
    std::vector<RecordedBlock> blocks;
    long long frames = 0;
    bool endsInsideFrame = false;  // the last frame has no end: the game quit
    bool stopped = false;          // the recorder stopped at its size limit
};

// Reads a whole recording; anything that is not one throws "file:line: what is wrong".
Recording parseRecording(std::string_view bytes, const std::string& fileName);
// A path that is no readable file throws "path: cannot be opened: why".
Recording loadRecording(const std::string& path);

// An item as the recording writes it ("playerPed = 257", "save \"1 1 1\"", "wait 0"); a call
// without its answer when `withAnswer` is false.
std::string itemText(const RecordedItem& item, bool withAnswer = true);

// The frames of a recording one by one, each as it happened.
class RecordedFrames {
  public:
    explicit RecordedFrames(const Recording& recording) : recording_(recording) {}

    // Moves to the next frame; false after the last.
    bool next();
    const RecordedFrame& frame() const { return frame_; }
    long long number() const { return number_; }
    bool entry() const { return entry_; }        // the host called the script's entry before it
    bool complete() const { return complete_; }  // it has its end (the recording goes on past it)

  private:
    const Recording& recording_;
    std::size_t block_ = 0;
    long long repeat_ = 0;  // frames of the current "same" block given so far
    RecordedFrame frame_;
    long long number_ = 0;
    bool entry_ = false;
    bool complete_ = true;
};

}  // namespace offhand_sim
