// A recording of the game's answers to the plug-in (Tandrel/offhand-recording.txt), read whole
// before anything is replayed, and its frames one after another with the folding undone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "src/recorder/recording_format.h"

namespace offhand_sim {

struct RecordingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Recording {
    std::string fileName;  // the path as given, escaped for a message
    std::string name;      // the file's own name, without its folders, escaped
    std::string plugin;    // the recorded plug-in's version, as written (a cut header: "")
    std::string started;   // when the recording began, as written
    std::string bytes;     // the file, read again frame by frame as it is played
    long long frames = 0;
    bool endsInsideFrame = false;  // the last frame has no end: the file is cut inside it
    // Where and how the file is cut short, when it ends otherwise than after a whole frame or
    // the recorder's closing line ("line 7 is cut inside", ...); empty for a whole recording.
    std::string cut;
    std::string stoppedFor;  // the recorder's closing reason ("SIZE-LIMIT", ...), if it stopped
};

// Reads a whole recording; anything that is not one throws "file:line: what is wrong", and a
// stop asked for (requestStop) throws Stopped. CR LF line ends and a UTF-8 byte-order mark are
// read as LF and nothing; a file cut short (inside a line, inside a frame, after its header, in
// a tail of zero bytes) is read up to its last whole line, and the cut is told in `cut`.
Recording parseRecording(std::string_view bytes, const std::string& fileName);
// A path that is no readable file throws "path: cannot be opened: why".
Recording loadRecording(const std::string& path);

// An item as the recording writes it ("playerPed = 257", "save \"1 1 1\"", "wait 0"); a call
// without its answer when `withAnswer` is false.
std::string itemText(const offhand::recording::RecordedItem& item, bool withAnswer = true);

class RecordingLines;

// A stretch of frames as the file folds them: one frame, or a run of like ones.
struct RecordedStretch {
    const offhand::recording::RecordedFrame* frame = nullptr;
    long long count = 1;
    bool entry = false;
    bool complete = true;
    bool like = false;  // a "same" line: the frame before, again
    // The "same" or "~" line that tells a folded frame; 0 for a frame written out whole, whose
    // items each have their own line.
    std::int64_t line = 0;
};

// The frames of a recording one by one, each as it happened, read from its bytes as they come:
// a recording of the largest size takes no more memory than its file and two frames (the one
// being read and the one before it, which "same" and "~" repeat).
class RecordedFrames {
  public:
    explicit RecordedFrames(const Recording& recording);
    ~RecordedFrames();

    // Moves to the next frame; false after the last.
    bool next();
    const offhand::recording::RecordedFrame& frame() const { return *stretch_.frame; }
    long long number() const { return number_; }
    bool entry() const { return stretch_.entry; }  // the host called the script's entry before it
    // It has its end (the recording goes on past it).
    bool complete() const { return stretch_.complete; }
    // It repeats the frame before ("same"), as do the frames still to come in its run.
    bool likeTheOneBefore() const { return stretch_.like; }
    long long likeFramesToCome() const { return left_; }
    // The line of the recording that tells an item of this frame: a folded frame's "same" or
    // "~" line, else the item's own.
    std::int64_t lineOf(const offhand::recording::RecordedItem& item) const {
        return stretch_.line != 0 ? stretch_.line : item.line;
    }
    // Moves past them: the next frame is the first after the run.
    void skipLikeFrames();

  private:
    std::unique_ptr<RecordingLines> lines_;
    RecordedStretch stretch_;  // the one this frame belongs to; only the first has the entry
    long long left_ = 0;       // frames of a "same" run still to come, like this one
    long long number_ = 0;
};

}  // namespace offhand_sim
