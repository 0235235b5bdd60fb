// Reading a recording: the header, then the frames line by line, with every line checked
// against what the recorder writes, so that a replay never starts on a file it misreads.
#include "tools/offhand-sim/recording_reader.h"

#include <algorithm>
#include <set>

#include "sim/quoted_text.h"
#include "tools/offhand-sim/scenario_file.h"
#include "tools/offhand-sim/shown_text.h"

namespace offhand_sim {
namespace {

namespace rec = offhand::recording;
using Type = RecordedItem::Type;

// More repeats than a recording of the largest size could fold.
constexpr std::uint64_t mostRepeats = std::uint64_t{1} << 40;

// Errors quote at most 40 bytes of a line, so that a huge one cannot flood the terminal.
std::string shown(std::string_view text) {
    return shownToken(text);
}

std::string_view firstWord(std::string_view line) {
    return line.substr(0, line.find(' '));
}

// What follows "WORD " on a line that starts with it; nothing when the line has another start.
std::optional<std::string_view> after(std::string_view line, std::string_view word) {
    if (line.size() <= word.size() || !line.starts_with(word) || line[word.size()] != ' ') {
        return std::nullopt;
    }
    return line.substr(word.size() + 1);
}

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

class Reader {
  public:
    Reader(const std::string& fileName) { recording_.fileName = fileName; }

    Recording read(std::string_view bytes) {
        if (bytes.empty()) {
            fail(1, "the file is empty");
        }
        std::vector<std::string_view> lines;
        for (std::size_t begin = 0; begin < bytes.size();) {
            const std::size_t end = bytes.find('\n', begin);
            if (end == std::string_view::npos) {
                fail(static_cast<int>(lines.size()) + 1,
                     "the file ends inside this line: it is cut short");
            }
            lines.push_back(bytes.substr(begin, end - begin));
            begin = end + 1;
        }
        std::size_t at = header(lines);
        for (; at < lines.size(); ++at) {
            line_ = static_cast<int>(at) + 1;
            if (recording_.stopped) {
                fail(line_, "nothing may follow \"stopped\"");
            }
            event(lines[at]);
        }
        if (inFrame_ || entryPending_) {
            if (!inFrame_) {
                startFrame();  // an entry and then nothing: the game quit at once
            }
            recording_.endsInsideFrame = true;
            ++recording_.frames;
        }
        return std::move(recording_);
    }

  private:
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw RecordingError(recording_.fileName + ":" + std::to_string(line) + ": " + what);
    }
    [[noreturn]] void fail(const std::string& what) const { fail(line_, what); }

    std::size_t header(const std::vector<std::string_view>& lines) {
        const std::string magic = std::string(rec::word::magic);
        const std::string version = std::to_string(rec::formatVersion);
        if (const auto given = after(lines[0], rec::word::magic)) {
            if (*given != version) {
                fail(1,
                     "format version " + shown(*given) + "; this replay reads version " + version);
            }
        } else {
            fail(1, "not a recording: the first line is " + shown(lines[0]) + ", not \"" + magic +
                        " " + version + "\"");
        }
        const auto field = [&](std::size_t at, std::string_view word) {
            const auto text = at < lines.size() ? after(lines[at], word) : std::nullopt;
            if (!text) {
                fail(static_cast<int>(at) + 1,
                     "expected: " + std::string(word) + " " +
                         (word == rec::word::plugin ? "VERSION" : "WHEN"));
            }
            return std::string(*text);
        };
        recording_.plugin = field(1, rec::word::plugin);
        recording_.started = field(2, rec::word::started);
        std::size_t at = 3;
        for (; at < lines.size(); ++at) {
            auto rest = after(lines[at], rec::word::native);
            if (!rest) {
                break;
            }
            line_ = static_cast<int>(at) + 1;
            const auto hash = rec::readText(*rest);
            const std::string_view name = rest->starts_with(' ') ? rest->substr(1) : "";
            if (!hash || name.empty()) {
                fail("expected: native 0xHASH NAME, not " + shown(lines[at]));
            }
            const offhand::NativeInfo* native = offhand::findNativeInfo(*hash);
            if (native == nullptr || native->name != name) {
                fail("the plug-in has no native " + shown(name) + " with the hash " +
                     std::string(lines[at].substr(7, 18)));
            }
            if (!declared_.insert(native).second) {
                fail("native " + shown(name) + " is declared twice");
            }
        }
        return at;
    }

    void startFrame() {
        RecordedBlock block;
        block.entry = entryPending_;
        recording_.blocks.push_back(std::move(block));
        entryPending_ = false;
        inFrame_ = true;
    }

    void add(RecordedItem item) {
        if (!inFrame_) {
            startFrame();
        }
        item.line = line_;
        recording_.blocks.back().items.push_back(std::move(item));
    }

    // A frame that folds into one line needs the whole frame before it.
    void foldable(std::string_view word) {
        if (inFrame_) {
            fail("\"" + std::string(word) + "\" inside a frame: the frame before it has no end");
        }
        if (recording_.frames == 0) {
            fail("\"" + std::string(word) + "\" before the first whole frame");
        }
    }

    void event(std::string_view line) {
        if (line == rec::word::entry) {
            if (inFrame_) {
                fail("\"entry\" inside a frame: the frame before it has no end");
            }
            if (entryPending_) {
                fail("\"entry\" twice with no frame between");
            }
            entryPending_ = true;
            started_ = true;
            return;
        }
        if (!started_) {
            fail("the first frame does not begin with \"entry\", but with " + shown(line));
        }
        const std::string_view word = firstWord(line);
        if (word == rec::word::load || word == rec::word::save) {
            RecordedItem item;
            item.type = word == rec::word::load ? Type::load : Type::save;
            std::string_view rest = after(line, word).value_or("");
            if (item.type == Type::load && rest == rec::word::none) {
                add(std::move(item));
                return;
            }
            auto bytes = rec::readQuoted(rest);
            if (!bytes || !rest.empty()) {
                fail("expected: " + std::string(word) + " \"BYTES\"" +
                     (item.type == Type::load ? " | load none" : "") + ", not " + shown(line));
            }
            item.bytes = std::move(*bytes);
            add(std::move(item));
        } else if (word == rec::word::wait) {
            std::string_view rest = after(line, word).value_or("");
            const auto time = rec::readDecimal(rest);
            if (!time || !rest.empty() || *time > 0xFFFFFFFF) {
                fail("expected: wait TIME, not " + shown(line));
            }
            RecordedItem item;
            item.type = Type::wait;
            item.waitTime = static_cast<std::uint32_t>(*time);
            add(std::move(item));
            endFrame(recording_.blocks.back().items);
        } else if (word == rec::word::same) {
            foldable(word);
            std::string_view rest = after(line, word).value_or("");
            const auto count = rec::readDecimal(rest);
            if (!count || !rest.empty() || *count == 0 || *count > mostRepeats) {
                fail("expected: same FRAMES (1 or more), not " + shown(line));
            }
            RecordedBlock block;
            block.kind = RecordedBlock::Kind::same;
            block.entry = entryPending_;
            block.count = static_cast<long long>(*count);
            block.line = line_;
            recording_.blocks.push_back(std::move(block));
            entryPending_ = false;
            recording_.frames += static_cast<long long>(*count);
        } else if (word == rec::word::changed) {
            changed(line);
        } else if (word == rec::word::stopped) {
            if (line !=
                std::string(rec::word::stopped) + " " + std::string(rec::word::sizeLimitReason)) {
                fail("expected: stopped " + std::string(rec::word::sizeLimitReason) + ", not " +
                     shown(line));
            }
            recording_.stopped = true;
        } else if (const offhand::NativeInfo* native = rec::findNativeByName(word)) {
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
        } else if (std::string_view rest = word; rec::readText(rest) && rest.empty()) {
            fail("a call of the native " + std::string(word) + ", which the plug-in does not have");
        } else {
            fail("cannot read " + shown(line));
        }
    }

    void endFrame(const RecordedFrame& frame) {
        last_ = frame;
        inFrame_ = false;
        ++recording_.frames;
    }

    void changed(std::string_view line) {
        foldable("~");
        if (std::ranges::any_of(last_, [](const RecordedItem& i) {
                return i.type == Type::load || i.type == Type::save;
            })) {
            fail("\"~\" after a frame with a load or a save; it folds only frames without them");
        }
        RecordedBlock block;
        block.kind = RecordedBlock::Kind::changed;
        block.entry = entryPending_;
        block.line = line_;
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
                fail("expected a space after " + shown(entry.substr(0, entry.find(':') + 1)));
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
            auto call = rec::readCallTail(*item.call.native, rest);
            if (!call) {
                fail("cannot read position " + std::to_string(*position) + " (" +
                     std::string(item.call.native->name) + ") as " + shown(rest));
            }
            item.call = *call;
            block.changes.emplace_back(*position, std::move(*call));
        }
        recording_.blocks.push_back(std::move(block));
        entryPending_ = false;
        ++recording_.frames;
    }

    Recording recording_;
    std::set<const offhand::NativeInfo*> declared_;
    RecordedFrame last_;  // the last whole frame, as it happened
    int line_ = 0;
    bool started_ = false;
    bool inFrame_ = false;
    bool entryPending_ = false;
};

}  // namespace

Recording parseRecording(std::string_view bytes, const std::string& fileName) {
    return Reader(shownName(fileName)).read(bytes);
}

Recording loadRecording(const std::string& path) {
    std::string bytes;
    try {
        bytes = readRunnerFile(path);
    } catch (const ScenarioError& error) {
        throw RecordingError(error.what());
    }
    return parseRecording(bytes, path);
}

std::string itemText(const RecordedItem& item, bool withAnswer) {
    std::string buffer(std::size_t{1} << 16, '\0');
    rec::TextOut out(buffer.data(), buffer.size());
    switch (item.type) {
        case Type::load:
        case Type::save:
            out.put(item.type == Type::load ? rec::word::load : rec::word::save);
            out.put(' ');
            if (item.bytes) {
                rec::writeQuoted(out, *item.bytes);
            } else {
                out.put(rec::word::none);
            }
            break;
        case Type::wait:
            out.put(rec::word::wait);
            out.put(' ');
            rec::writeDecimal(out, item.waitTime);
            break;
        case Type::native: {
            if (item.call.native == nullptr) {
                return "(no native)";
            }
            out.put(item.call.native->name);
            const std::size_t name = out.size();
            out.put(' ');
            rec::writeCallTail(out, item.call);
            std::string text(out.text());
            if (!withAnswer && item.call.native->result != offhand::NativeKind::none) {
                text.resize(text.rfind('=') - 1);  // no '=' follows the answer's own
            }
            return text.size() == name + 1 ? text.substr(0, name) : text;
        }
    }
    return std::string(out.text()) + (out.overflowed() ? "..." : "");
}

bool RecordedFrames::next() {
    const std::vector<RecordedBlock>& blocks = recording_.blocks;
    while (block_ < blocks.size()) {
        const RecordedBlock& block = blocks[block_];
        switch (block.kind) {
            case RecordedBlock::Kind::full:
                frame_ = block.items;
                entry_ = block.entry;
                ++block_;
                complete_ = !(block_ == blocks.size() && recording_.endsInsideFrame);
                ++number_;
                return true;
            case RecordedBlock::Kind::changed:
                for (const auto& [position, call] : block.changes) {
                    frame_[position].call = call;
                }
                for (RecordedItem& item : frame_) {
                    item.line = block.line;
                }
                entry_ = block.entry;
                complete_ = true;
                ++block_;
                ++number_;
                return true;
            case RecordedBlock::Kind::same:
                if (repeat_ < block.count) {
                    entry_ = block.entry && repeat_ == 0;
                    ++repeat_;
                    for (RecordedItem& item : frame_) {
                        item.line = block.line;
                    }
                    complete_ = true;
                    ++number_;
                    return true;
                }
                repeat_ = 0;
                ++block_;
                break;
        }
    }
    return false;
}

}  // namespace offhand_sim
