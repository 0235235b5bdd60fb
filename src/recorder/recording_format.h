// The recording's text form (Tandrel/offhand-recording.txt), in one place for the recorder that
// writes it and the replay that reads it: its constants, the value writer and the value reader.
// Portable, and the writing side allocates nothing: it appends to a buffer of the caller's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/host/native_call.h"
#include "src/host/native_catalogue.h"
#include "src/persistence/holster_state_file.h"

namespace offhand::recording {

inline constexpr int formatVersion = 1;
// Beside the state file, in the plug-in's own folder; a whole literal, checked to lie there.
inline constexpr const char* recordingPath = "Tandrel/offhand-recording.txt";
static_assert(inHolsterStateFolder(recordingPath));
// The file never grows past this; its last line is then "stopped SIZE-LIMIT". Riding at 144
// frames a second, the heaviest ride measured (bench/results.txt), it holds more than four hours.
inline constexpr std::uint64_t sizeLimit = std::uint64_t{384} << 20;
// Nor does it hold more frames than a replay takes: a long stand folds into a few bytes, so the
// size limit alone would let it outgrow the replay. About 19 hours at 144 frames a second; its
// last line is then "stopped FRAME-LIMIT".
inline constexpr std::uint64_t frameLimit = 10'000'000;
// Nor does one frame hold more calls than this, its loads and saves counted: a replay holds a
// frame in memory whole (up to 1.2 KB a call, playAnim's 13 arguments; some 75 MB for a frame
// of this many), and the one before it. The plug-in makes 13 calls for each component
// that it scans, so this is a scan of some 5000; at one more the recording ends on the frame's
// lines so far, with "stopped FRAME-SIZE".
inline constexpr std::uint64_t largestFrame = 65536;
// Nor is one of its lines, its LF counted, longer than this: the recorder builds each line in a
// buffer of this size, and stops at a longer one with "stopped SIZE-LIMIT".
inline constexpr std::size_t longestLine = std::size_t{1} << 20;
// A load keeps at most this many of the bytes that the plug-in read; of a longer read the
// recording keeps these and its size, "load "BYTES" LOAD-LIMIT N".
inline constexpr std::size_t largestLoad = std::size_t{1} << 16;
// Nor does it leave its disk less free than this (room for the state file's save, a few blocks
// on any usual file system); its last line is then "stopped DISK-RESERVE".
inline constexpr std::uint64_t diskReserve = std::uint64_t{256} << 10;

// The first word of each line.
namespace word {
inline constexpr std::string_view magic = "offhand-recording";  // line 1: "offhand-recording 1"
inline constexpr std::string_view plugin = "plugin";
inline constexpr std::string_view started = "started";
inline constexpr std::string_view native = "native";
inline constexpr std::string_view entry = "entry";
inline constexpr std::string_view load = "load";
inline constexpr std::string_view save = "save";
inline constexpr std::string_view none = "none";  // "load none": the file did not open
inline constexpr std::string_view wait = "wait";  // "wait 0"
inline constexpr std::string_view same = "same";
inline constexpr std::string_view changed = "~";
inline constexpr std::string_view stopped = "stopped";
inline constexpr std::string_view sizeLimitReason = "SIZE-LIMIT";  // "stopped SIZE-LIMIT"
// "stopped DISK-RESERVE": the disk had no more room than its reserve.
inline constexpr std::string_view diskReserveReason = "DISK-RESERVE";
// "stopped FRAME-LIMIT": the recording holds as many frames as a replay takes (frameLimit).
inline constexpr std::string_view frameLimitReason = "FRAME-LIMIT";
// "stopped FRAME-SIZE": the frame made more calls than a frame may hold (largestFrame).
inline constexpr std::string_view frameSizeReason = "FRAME-SIZE";
// "stopped PLAIN-LOADED", right after the header: the plain plug-in runs in the same game, so the
// recorder build stood aside and offered, saved and recorded nothing.
inline constexpr std::string_view plainLoadedReason = "PLAIN-LOADED";
// "stopped NAME-TAKEN", right after the header: a link or another file's second name had the
// recording's name; nothing was written through it, and nothing was recorded.
inline constexpr std::string_view nameTakenReason = "NAME-TAKEN";
// "load "BYTES" LOAD-LIMIT N": the read took N bytes, more than the recording keeps of a load;
// BYTES are the first of them.
inline constexpr std::string_view loadLimitReason = "LOAD-LIMIT";
}  // namespace word

// A text being written into a fixed buffer. Whatever does not fit is dropped and marks the
// text as overflowed; nothing is ever allocated.
class TextOut {
  public:
    TextOut(char* buffer, std::size_t capacity)
        : begin_(buffer), at_(buffer), end_(buffer + capacity) {}

    void put(char c) {
        ++needed_;
        if (at_ < end_) {
            *at_++ = c;
        } else {
            overflowed_ = true;
        }
    }
    void put(std::string_view text);
    std::size_t size() const { return static_cast<std::size_t>(at_ - begin_); }
    bool overflowed() const { return overflowed_; }
    // Every byte asked for, kept or dropped: over an empty buffer, a text's length.
    std::size_t needed() const { return needed_; }
    std::string_view text() const { return {begin_, size()}; }
    void clear() {
        at_ = begin_;
        needed_ = 0;
        overflowed_ = false;
    }

  private:
    char* begin_;
    char* at_;
    char* end_;
    std::size_t needed_ = 0;
    bool overflowed_ = false;
};

// --- Values -----------------------------------------------------------------------------

void writeRaw(TextOut& out, std::uint64_t value);        // 0x and 16 upper-case hex digits
void writeQuoted(TextOut& out, std::string_view bytes);  // as quoted_text.h spells a recording
void writeDecimal(TextOut& out, std::uint64_t value);    // plain unsigned decimal (counts)

// Each reader takes one value from the front of `in` and removes it, or gives nothing (and
// leaves `in` as it was) when the front is not a well-formed value of its kind. Values are
// separated by single spaces, which the readers do not take.
std::optional<std::uint64_t> readRaw(std::string_view& in);
std::optional<std::string> readQuoted(std::string_view& in);
std::optional<std::uint64_t> readDecimal(std::string_view& in);

// --- Arguments and answers, by their form (native_kind.h) --------------------------------

// One argument slot as a recording holds it (see recordedSlots): a string by `text`, a buffer
// by its number "&N". A slot that its form cannot hold (a 32-bit value with high bits set, a
// flag other than 0 or 1) is written raw.
void writeArgument(TextOut& out, ValueForm form, std::uint64_t slot, std::string_view text = {});
// An argument back, into its recorded slot and, for a string, its text.
bool readArgument(std::string_view& in, ValueForm form, std::uint64_t& slot, std::string& text);
void writeAnswer(TextOut& out, ValueForm form, const AnswerSlots& answer);
std::optional<AnswerSlots> readAnswer(std::string_view& in, ValueForm form);

// A native call without its name: the arguments and the answer, "257 1 0 = 30 0 0", as it
// follows the name in a full line and "I: " in a "~" line. `slots` are recorded slots
// (recordedSlots), `strings` the texts of the string slots in their order.
void writeCallTail(TextOut& out, std::span<const NativeKind> params, NativeKind result,
                   std::span<const std::uint64_t> slots, std::span<const std::string_view> strings,
                   const AnswerSlots& answer);
void writeCallTail(TextOut& out, const NativeCall& call);

// The most frames that one "same" line folds: the recorder writes a longer run as several.
inline constexpr std::uint64_t largestSameRun = 36000;

// One thing that happened in a recorded frame, as the reader gives it and the replay host
// answers the plug-in from it.
struct RecordedItem {
    enum class Type { native, load, save, wait };
    Type type = Type::native;
    NativeCall call;                   // native
    std::optional<std::string> bytes;  // load (none: the file did not open), save
    std::uint64_t loadTotal = 0;       // load: the bytes the plug-in's read took, when more
                                       // than the recording keeps (LOAD-LIMIT); else 0
    std::uint32_t waitTime = 0;        // wait
    std::int64_t line = 0;             // the line of the recording it was read from (a
                                       // folded frame's items keep their frame's lines)
};
// A frame's items in the order in which they happened, its wait last.
using RecordedFrame = std::vector<RecordedItem>;

// A whole call tail as writeCallTail writes it, with nothing left over.
std::optional<NativeCall> readCallTail(const NativeInfo& native, std::string_view tail);
// A full call line, "NAME ARG... = ANSWER".
std::optional<NativeCall> readCallLine(std::string_view line);

}  // namespace offhand::recording
