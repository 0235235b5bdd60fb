// Reading a recording: the header, then the frames line by line, with every line checked
// against what the recorder writes, so that a replay never starts on a file it misreads.
#include "tools/offhand-sim/recording_reader.h"

#include <algorithm>
#include <array>
#include <set>

#include "tools/offhand-sim/scenario.h"
#include "tools/offhand-sim/scenario_file.h"
#include "tools/offhand-sim/shown_text.h"
#include "tools/offhand-sim/stop_request.h"

namespace offhand_sim {
namespace {

namespace rec = offhand::recording;
using offhand::recording::RecordedFrame;
using offhand::recording::RecordedItem;
using Type = RecordedItem::Type;

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
// How much of the file is looked through between two looks at the stop flag.
constexpr std::size_t lookStretch = std::size_t{1} << 20;

// Errors quote at most 40 bytes of a line, so that a huge one cannot flood the terminal.
constexpr auto* shown = &shownToken;

// What follows "WORD " on a line that starts with it; nothing when the line has another start.
std::optional<std::string_view> after(std::string_view line, std::string_view word) {
    if (line.size() <= word.size() || !line.starts_with(word) || line[word.size()] != ' ') {
        return std::nullopt;
    }
    return line.substr(word.size() + 1);
}

// The number that is all of a line after "WORD "; nothing for any other line.
std::optional<std::uint64_t> numberAfter(std::string_view line, std::string_view word) {
    std::string_view rest = after(line, word).value_or("");
    const auto number = rec::readDecimal(rest);
    return rest.empty() ? number : std::nullopt;
}

// The reasons that the recorder's closing line may give, as "stopped REASON".
constexpr std::array stopReasons = {rec::word::sizeLimitReason,   rec::word::diskReserveReason,
                                    rec::word::frameLimitReason,  rec::word::frameSizeReason,
                                    rec::word::plainLoadedReason, rec::word::nameTakenReason};

// The "I: ARG... = ANSWER" entries of a "~" line; "; " inside a quoted text does not split.
std::vector<std::string_view> changeEntries(std::string_view text) {
    std::vector<std::string_view> entries;
    bool quoted = false;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (quoted && text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && text.substr(i).starts_with("; ")) {
            entries.push_back(text.substr(begin, i - begin));
            begin = i + 2;
            ++i;
        }
    }
    entries.push_back(text.substr(begin));
    return entries;
}

}  // namespace

// The recording's lines, read one stretch at a time; every line is checked as it is read.
class RecordingLines {
  public:
    RecordingLines(std::string_view bytes, std::string fileName)
        : bytes_(bytes), fileName_(std::move(fileName)) {
        if (bytes_.starts_with(byteOrderMark)) {
            at_ = byteOrderMark.size();
        }
        // A power cut leaves the end of a file that was being written as zero bytes; looked for
        // a stretch at a time, so that a signal ends the look through a file of them.
        std::size_t kept = bytes_.size();
        while (kept > 0) {
            stopIfRequested();
            const std::size_t from = kept - std::min(kept, lookStretch);
            const std::size_t last = bytes_.substr(from, kept - from).find_last_not_of('\0');
            if (last != std::string_view::npos) {
                kept = from + last + 1;
                break;
            }
            kept = from;
        }
        zeroTail_ = bytes_.size() - std::max(kept, std::min(at_, bytes_.size()));
        bytes_.remove_suffix(zeroTail_);
    }

    // The header's lines, checked; what they say goes into `into` when given.
    void header(Recording* into) {
        if (bytes_.size() <= at_ && zeroTail_ == 0) {
            fail(1, "the file is empty");
        }
        const std::string version = std::to_string(rec::formatVersion);
        const std::string firstLine = std::string(rec::word::magic) + " " + version;
        std::string_view line;
        const bool whole = nextLine(line);
        const auto given = after(line, rec::word::magic);
        if (whole ? !given : !firstLine.starts_with(cutLine_)) {
            fail(1, "not a recording: the first line is " + shown(whole ? line : cutLine_) +
                        ", not \"" + firstLine + "\"");
        }
        if (!whole) {
            return;  // cut inside its first line
        }
        if (*given != version) {
            fail("format version " + shown(*given) + "; this replay reads version " + version);
        }
        for (const std::string_view word : {rec::word::plugin, rec::word::started}) {
            if (!nextLine(line)) {
                return;  // cut inside the header
            }
            const auto value = after(line, word);
            if (!value) {
                fail("expected: " + std::string(word) + " " +
                     (word == rec::word::plugin ? "VERSION" : "WHEN"));
            }
            if (into != nullptr) {
                (word == rec::word::plugin ? into->plugin : into->started) = std::string(*value);
            }
        }
        headerWhole_ = true;
        for (std::size_t before = at_; nextLine(line); before = at_) {
            auto rest = after(line, rec::word::native);
            if (!rest) {
                at_ = before;  // the first event: read again by next()
                --line_;
                break;
            }
            const auto hash = rec::readRaw(*rest);
            const std::string_view name = rest->starts_with(' ') ? rest->substr(1) : "";
            if (!hash || name.empty()) {
                fail("expected: native 0xHASH NAME, not " + shown(line));
            }
            const offhand::NativeInfo* native = offhand::findNativeInfo(*hash);
            if (native == nullptr || native->name != name) {
                fail("the plug-in has no native " + shown(name) + " with the hash " +
                     std::string(line.substr(7, 18)));
            }
            if (!declared_.insert(native).second) {
                fail("native " + shown(name) + " is declared twice");
            }
        }
    }

    // The next stretch of frames; false after the last. Its frame stays as it is until the
    // next call.
    bool next(RecordedStretch& out) {
        given_.reset();
        std::string_view line;
        while (!given_ && nextLine(line)) {
            if (!stoppedFor_.empty()) {
                fail("nothing may follow \"stopped\"");
            }
            event(line);
        }
        if (!given_ && !endedInside_ && (inFrame_ || entryPending_)) {
            beginFrame();  // the game quit inside this frame (an entry and nothing else: at once)
            given_ = RecordedStretch{&current_, 1, frameEntry_, false};
            endedInside_ = true;
            ++total_;
        }
        if (!given_) {
            return false;
        }
        out = *given_;
        return true;
    }

    const std::string& stoppedFor() const { return stoppedFor_; }

    // Where and how the file is cut short, "" when it is whole: it ends after a whole frame or
    // the recorder's closing line. Once every line has been read.
    std::string cut() const {
        std::string what;
        if (!cutLine_.empty()) {
            what = "line " + std::to_string(line_ + 1) + " is cut inside";
        } else if (!headerWhole_) {
            what = "the file ends inside its header, after line " + std::to_string(line_);
        } else if (!started_ && stoppedFor_.empty()) {
            what = "the file ends after its header (line " + std::to_string(line_) +
                   "), before the first frame";
        } else if (endedInside_ && stoppedFor_.empty()) {
            what = "the file ends inside frame " + std::to_string(total_) + ", after line " +
                   std::to_string(line_);
        }
        if (zeroTail_ > 0) {
            what += (what.empty() ? "the file ends after line " + std::to_string(line_) + " in "
                                  : ", then ") +
                    std::to_string(zeroTail_) + " zero bytes";
        }
        return what;
    }

  private:
    [[noreturn]] void fail(std::int64_t line, const std::string& what) const {
        throw RecordingError(fileName_ + ":" + std::to_string(line) + ": " + what);
    }
    [[noreturn]] void fail(const std::string& what) const { fail(line_, what); }

    // The next line without its LF (or CR LF); false at the end. A last line without one is
    // cut short: it is not read, and the cut is told.
    bool nextLine(std::string_view& line) {
        if (at_ >= bytes_.size()) {
            return false;
        }
        stopIfRequested();  // a signal ends the read of any file within a line
        // No line is looked through further than the longest that the recorder writes (and a
        // CR that an editor put before its LF).
        const std::string_view rest = bytes_.substr(at_, rec::longestLine + 1);
        const std::size_t found = rest.find('\n');
        std::size_t length = std::min(found, rest.size());
        if (found != std::string_view::npos && length > 0 && rest[length - 1] == '\r') {
            --length;
        }
        if (length >= rec::longestLine) {
            fail(line_ + 1, "the line is longer than the " + std::to_string(rec::longestLine) +
                                " bytes, its line end counted, that the recorder writes");
        }
        if (found == std::string_view::npos) {
            cutLine_ = rest;
            at_ = bytes_.size();
            return false;
        }
        ++line_;
        line = rest.substr(0, length);
        at_ += found + 1;
        return true;
    }

    void give(const RecordedFrame* frame, long long count, bool entry, bool like = false,
              std::int64_t line = 0) {
        total_ += count;
        if (static_cast<std::uint64_t>(total_) > rec::frameLimit) {
            fail("more than the " + std::to_string(rec::frameLimit) +
                 " frames that a replay may take");
        }
        given_ = RecordedStretch{frame, count, entry, true, like, line};
        entryPending_ = false;
    }

    void beginFrame() {
        if (!inFrame_) {
            current_.clear();
            frameEntry_ = entryPending_;
            entryPending_ = false;
            inFrame_ = true;
        }
    }

    void add(RecordedItem item) {
        beginFrame();
        if (item.type != Type::wait && current_.size() >= rec::largestFrame) {
            fail("frame " + std::to_string(total_ + 1) + " holds more than the " +
                 std::to_string(rec::largestFrame) +
                 " calls (its loads and saves counted) that the recorder writes in one frame");
        }
        item.line = line_;
        current_.push_back(std::move(item));
    }

    void outsideFrame(std::string_view word) const {
        if (inFrame_) {
            fail("\"" + std::string(word) + "\" inside a frame: the frame before it has no end");
        }
    }

    // A frame that folds into one line needs the whole frame before it.
    void foldable(std::string_view word) const {
        outsideFrame(word);
        if (last_.empty()) {
            fail("\"" + std::string(word) + "\" before the first whole frame");
        }
    }

    void event(std::string_view line) {
        if (line == rec::word::entry) {
            outsideFrame(line);
            if (entryPending_) {
                fail("\"entry\" twice with no frame between");
            }
            entryPending_ = true;
            started_ = true;
            return;
        }
        const std::string_view word = line.substr(0, line.find(' '));
        // The recorder may stop before its first frame (it stood aside, or the disk was full).
        if (!started_ && word != rec::word::stopped) {
            fail("the first frame does not begin with \"entry\", but with " + shown(line));
        }
        if (word == rec::word::load || word == rec::word::save) {
            RecordedItem item;
            const bool load = word == rec::word::load;
            item.type = load ? Type::load : Type::save;
            std::string_view rest = after(line, word).value_or("");
            if (!load || rest != rec::word::none) {
                auto bytes = rec::readQuoted(rest);
                if (bytes && load && !rest.empty()) {
                    item.loadTotal = loadTotal(rest, bytes->size());
                }
                if (!bytes || !rest.empty()) {
                    fail("expected: " + std::string(word) + " \"BYTES\"" +
                         (load ? " | load \"BYTES\" " + std::string(rec::word::loadLimitReason) +
                                     " TOTAL | load none"
                               : "") +
                         ", not " + shown(line));
                }
                if (load && bytes->size() > rec::largestLoad) {
                    fail("a load of " + std::to_string(bytes->size()) +
                         " bytes: the recorder keeps at most " + std::to_string(rec::largestLoad) +
                         " of a load, and writes how many it read after " +
                         std::string(rec::word::loadLimitReason));
                }
                item.bytes = std::move(*bytes);
            }
            add(std::move(item));
        } else if (word == rec::word::wait) {
            const auto time = numberAfter(line, word);
            if (!time || *time > 0xFFFFFFFF) {
                fail("expected: wait TIME, not " + shown(line));
            }
            RecordedItem item;
            item.type = Type::wait;
            item.waitTime = static_cast<std::uint32_t>(*time);
            add(std::move(item));
            last_.swap(current_);
            // Looked up once here, not on each "~" after it: a fold line costs no more than its
            // own length, however large the frame it changes.
            lastHasFile_ = std::ranges::any_of(last_, [](const RecordedItem& i) {
                return i.type == Type::load || i.type == Type::save;
            });
            inFrame_ = false;
            give(&last_, 1, frameEntry_);
        } else if (word == rec::word::same) {
            foldable(word);
            const auto count = numberAfter(line, word);
            if (!count || *count == 0) {
                fail("expected: same FRAMES (1 or more), not " + shown(line));
            }
            if (*count > rec::largestSameRun) {
                fail("same " + std::to_string(*count) + ": more frames than the recorder folds " +
                     "into one line (" + std::to_string(rec::largestSameRun) + ")");
            }
            give(&last_, static_cast<long long>(*count), entryPending_, true, line_);
        } else if (word == rec::word::changed) {
            changed(line);
        } else if (word == rec::word::stopped) {
            const std::string_view reason = after(line, word).value_or("");
            if (std::ranges::find(stopReasons, reason) == stopReasons.end()) {
                std::string expected;
                for (const std::string_view known : stopReasons) {
                    expected += (expected.empty() ? "expected: stopped " : " | stopped ") +
                                std::string(known);
                }
                fail(expected + ", not " + shown(line));
            }
            stoppedFor_ = std::string(reason);
        } else if (const offhand::NativeInfo* native = offhand::findNativeInfo(word)) {
            if (!declared_.contains(native)) {
                fail("the native " + shown(word) + " is not declared in the header");
            }
            auto call = rec::readCallLine(line);
            if (!call) {
                fail("cannot read the call " + shown(line));
            }
            RecordedItem item;
            item.call = std::move(*call);
            add(std::move(item));
        } else if (std::string_view rest = word; rec::readRaw(rest) && rest.empty()) {
            fail("a call of the native " + std::string(word) + ", which the plug-in does not have");
        } else {
            fail("cannot read " + shown(line));
        }
    }

    // " LOAD-LIMIT TOTAL" after a load's bytes, taken from `rest`: the read took TOTAL bytes,
    // more than the `kept` that the recording keeps. 0 (and `rest` as it was) otherwise.
    std::uint64_t loadTotal(std::string_view& rest, std::size_t kept) const {
        const auto total = rest.starts_with(' ')
                               ? numberAfter(rest.substr(1), rec::word::loadLimitReason)
                               : std::nullopt;
        if (!total) {
            return 0;
        }
        if (*total <= kept) {
            fail("a load of " + std::to_string(*total) + " bytes in all keeps " +
                 std::to_string(kept) + ": nothing was left out");
        }
        rest = {};
        return *total;
    }

    void changed(std::string_view line) {
        foldable("~");
        if (lastHasFile_) {
            fail("\"~\" after a frame with a load or a save; it folds only frames without them");
        }
        const std::string_view text = after(line, rec::word::changed).value_or("");
        std::set<std::size_t> positions;
        for (const std::string_view entry : changeEntries(text)) {
            const std::size_t colon = entry.find(':');
            std::string_view digits = entry.substr(0, colon);
            const auto position = rec::readDecimal(digits);
            if (colon == std::string_view::npos || !position || !digits.empty()) {
                fail("expected: ~ I: ARG... = ANSWER; J: ..., not " + shown(entry));
            }
            std::string_view rest = entry.substr(colon + 1);
            if (rest.starts_with(' ')) {
                rest.remove_prefix(1);
            } else if (!rest.empty()) {
                fail("expected a space after " + shown(entry.substr(0, colon + 1)));
            }
            if (*position >= last_.size() || last_[*position].type != Type::native) {
                fail("position " + std::to_string(*position) +
                     " is no call of the frame before, which has " +
                     std::to_string(last_.size() - 1) + " calls");
            }
            if (!positions.insert(*position).second) {
                fail("position " + std::to_string(*position) + " is changed twice");
            }
            RecordedItem& item = last_[*position];
            auto call = rec::readCallTail(*item.call.info(), rest);
            if (!call) {
                fail("cannot read position " + std::to_string(*position) + " (" +
                     std::string(item.call.info()->name) + ") as " + shown(rest));
            }
            item.call = std::move(*call);
        }
        give(&last_, 1, entryPending_, false, line_);
    }

    std::string_view bytes_;
    std::string fileName_;
    std::size_t at_ = 0;
    std::int64_t line_ = 0;
    std::set<const offhand::NativeInfo*> declared_;
    RecordedFrame current_;     // the frame being read
    RecordedFrame last_;        // the last whole frame, as it happened (none yet: empty)
    bool lastHasFile_ = false;  // it has a load or a save
    std::optional<RecordedStretch> given_;  // the stretch that the last line completed, if any
    bool started_ = false;
    bool inFrame_ = false;
    bool frameEntry_ = false;
    bool entryPending_ = false;
    std::string stoppedFor_;
    bool headerWhole_ = false;
    bool endedInside_ = false;  // the last frame given has no end
    long long total_ = 0;       // the frames given so far
    std::size_t zeroTail_ = 0;  // zero bytes at the end, not read
    std::string_view cutLine_;  // a last line without its end, not read
};

namespace {

// Reads the recording's own bytes, which it keeps to be read again frame by frame as it plays.
void readInto(Recording& recording, const std::string& fileName) {
    recording.fileName = shownName(fileName);
    // Escaped after the folders are taken off: an escape's backslash is no folder's end.
    const std::size_t slash = fileName.find_last_of("/\\");
    recording.name = shownName(fileName.substr(slash == std::string::npos ? 0 : slash + 1));
    RecordingLines lines(recording.bytes, recording.fileName);
    lines.header(&recording);
    for (RecordedStretch stretch; lines.next(stretch);) {
        recording.frames += stretch.count;
        recording.endsInsideFrame = !stretch.complete;
    }
    recording.stoppedFor = lines.stoppedFor();
    recording.cut = lines.cut();
}

}  // namespace

Recording parseRecording(std::string_view bytes, const std::string& fileName) {
    Recording recording;
    recording.bytes = bytes;
    readInto(recording, fileName);
    return recording;
}

Recording loadRecording(const std::string& path) {
    Recording recording;
    try {
        recording.bytes = readRunnerFile(
            path, rec::sizeLimit,
            "the " + std::to_string(rec::sizeLimit >> 20) + " MiB that the recorder ever writes");
    } catch (const ScenarioError& error) {
        throw RecordingError(error.what());
    }
    readInto(recording, path);  // the file in memory once: moved in, not copied
    return recording;
}

namespace {

void putItem(rec::TextOut& out, const RecordedItem& item) {
    switch (item.type) {
        case Type::load:
        case Type::save:
            out.put(item.type == Type::load ? rec::word::load : rec::word::save);
            out.put(' ');
            if (item.bytes) {
                rec::writeQuoted(out, *item.bytes);
                if (item.loadTotal > 0) {
                    out.put(' ');
                    out.put(rec::word::loadLimitReason);
                    out.put(' ');
                    rec::writeDecimal(out, item.loadTotal);
                }
            } else {
                out.put(rec::word::none);
            }
            break;
        case Type::wait:
            out.put(rec::word::wait);
            out.put(' ');
            rec::writeDecimal(out, item.waitTime);
            break;
        case Type::native:
            out.put(item.call.info()->name);
            out.put(' ');
            rec::writeCallTail(out, item.call);
            break;
    }
}

}  // namespace

std::string itemText(const RecordedItem& item, bool withAnswer) {
    if (item.type == Type::native && item.call.info() == nullptr) {
        return "(no native)";
    }
    // Measured first, then written whole (an item read from a recording is no longer than its
    // line), so that a message says how long its text is.
    rec::TextOut measure(nullptr, 0);
    putItem(measure, item);
    std::string text(measure.needed(), '\0');
    rec::TextOut out(text.data(), text.size());
    putItem(out, item);
    if (item.type != Type::native) {
        return text;
    }
    if (!withAnswer && offhand::hasAnswer(item.call.info()->result)) {
        text.resize(text.rfind('=') - 1);  // no '=' follows the answer's own
    }
    const std::size_t name = item.call.info()->name.size();
    return text.size() == name + 1 ? text.substr(0, name) : text;
}

RecordedFrames::RecordedFrames(const Recording& recording)
    : lines_(std::make_unique<RecordingLines>(recording.bytes, recording.fileName)) {
    lines_->header(nullptr);
}

RecordedFrames::~RecordedFrames() = default;

bool RecordedFrames::next() {
    if (left_ > 0) {
        --left_;
        stretch_.entry = false;
    } else if (lines_->next(stretch_)) {
        left_ = stretch_.count - 1;
    } else {
        return false;
    }
    ++number_;
    return true;
}

void RecordedFrames::skipLikeFrames() {
    number_ += left_;
    left_ = 0;
}

}  // namespace offhand_sim
