// The recording layer. Each frame's events are kept as plain structures: a frame like the one
// before becomes a count, a frame that made the same calls with only some values changed
// becomes one "~" line, anything else is written in full. The text goes to the file at frame
// ends, through one open made when the script first starts. A file that cannot be made or
// written, the size limit or the disk's reserve ends the recording, always on a whole line;
// the plug-in goes on as if it had never been there.
#include "src/recorder/recorder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <span>
#include <utility>

#include "src/host/native_call.h"
#include "src/host/native_catalogue.h"
#include "src/platform/recording_file.h"
#include "src/platform/write_all.h"
#include "src/recorder/recording_format.h"

#ifndef OFFHAND_VERSION
#error "the recorder writes the plug-in's version: define OFFHAND_VERSION"
#endif

namespace offhand::recorder {
namespace {

using recording::TextOut;
namespace word = recording::word;
using platform::noRecordingFile;

// The most string arguments of one native: the texts an event keeps beside its slots.
constexpr std::size_t mostStringParams() {
    std::size_t most = 0;
    for (const NativeInfo& native : nativeCatalogue) {
        const auto strings = std::ranges::count_if(
            native.params, [](NativeKind kind) { return argumentForm(kind) == ValueForm::text; });
        most = std::max(most, static_cast<std::size_t>(strings));
    }
    return most;
}

constexpr std::size_t maxSlots = 16;  // the plug-in pushes at most 13; more are not kept
constexpr std::size_t maxTexts = mostStringParams();
constexpr std::size_t frameEvents = std::size_t{1} << 13;
constexpr std::size_t frameBytes = std::size_t{1} << 18;      // two loads of the largest kept
constexpr std::size_t loadCapacity = recording::largestLoad;  // of a load: the rest is counted
// A frame that outgrows the replay's is written out before it does: its lines are all whole.
static_assert(frameEvents < recording::largestFrame);
// Room kept below the size limit for whichever closing line comes, "stopped REASON\n".
constexpr std::size_t longestStopLine =
    word::stopped.size() + 2 +
    std::max({word::sizeLimitReason.size(), word::diskReserveReason.size(),
              word::frameLimitReason.size(), word::frameSizeReason.size(),
              word::plainLoadedReason.size(), word::nameTakenReason.size()});
constexpr std::uint64_t diskLookEvery = std::uint64_t{64} << 10;
// A stand (frames like the one before) is written in pieces that grow with it, from about ten
// seconds to about ten minutes of frames at 60 a second: a game that ends in the middle of one
// (a crash) loses at most its last piece, and a long stand stays a few lines.
constexpr std::uint64_t firstStandPiece = 600;
constexpr std::uint64_t largestStandPiece = recording::largestSameRun;

// --- Events ----------------------------------------------------------------------------

enum class EventKind : std::uint8_t { call, entry, load, loadNone, save };

// One thing the plug-in did in a frame. A call keeps its slots as a recording holds them
// (recordedSlots), its strings' texts in `texts`; slots past slotCount mean nothing. Not a
// NativeCall: a frame's events sit in fixed storage, for nothing is allocated in the game.
struct Event {
    EventKind kind = EventKind::call;
    std::uint8_t slotCount = 0;
    const NativeInfo* native = nullptr;  // null: a native the catalogue does not have
    std::uint64_t hash = 0;
    std::array<std::uint64_t, maxSlots> slots{};
    std::array<std::string_view, maxTexts> texts{};  // the string arguments, in order
    AnswerSlots answer{};
    std::string_view bytes;       // a load's or a save's
    std::uint64_t bytesRead = 0;  // a load's: all the read took, more than `bytes` past the limit
};

bool sameShape(const Event& a, const Event& b) {
    return a.kind == b.kind && a.native == b.native && a.hash == b.hash &&
           a.slotCount == b.slotCount;
}

bool sameEvent(const Event& a, const Event& b) {
    if (!sameShape(a, b) || a.answer[0] != b.answer[0] || a.answer[1] != b.answer[1] ||
        a.answer[2] != b.answer[2]) {
        return false;
    }
    for (std::size_t i = 0; i < a.slotCount; ++i) {
        if (a.slots[i] != b.slots[i]) {
            return false;
        }
    }
    return a.texts == b.texts && a.bytes == b.bytes && a.bytesRead == b.bytesRead;
}

// One frame's events, with the bytes their texts show.
struct Frame {
    std::array<Event, frameEvents> events{};
    std::size_t eventCount = 0;
    std::array<char, frameBytes> bytes{};
    std::size_t bytesUsed = 0;
    std::uint32_t waitTime = 0;
    bool notOnlyCalls = false;  // an entry, a load or a save too
    bool entry = false;
    bool spilled = false;  // too large to keep: written out as it came

    std::span<const Event> kept() const { return {events.data(), eventCount}; }
    void clear() {
        eventCount = 0;
        bytesUsed = 0;
        notOnlyCalls = false;
        entry = false;
        spilled = false;
    }
    // A copy of `text` in the frame, ended with a NUL as the plug-in's strings are; nothing
    // where the frame has no room for it.
    std::optional<std::string_view> keepBytes(std::string_view text) {
        if (text.size() >= bytes.size() - bytesUsed) {
            return std::nullopt;
        }
        char* at = bytes.data() + bytesUsed;
        if (!text.empty()) {
            std::memcpy(at, text.data(), text.size());
        }
        at[text.size()] = '\0';
        bytesUsed += text.size() + 1;
        return std::string_view(at, text.size());
    }
};

bool sameFrame(const Frame& a, const Frame& b) {
    return a.waitTime == b.waitTime && std::ranges::equal(a.kept(), b.kept(), sameEvent);
}

// The pending call (its hash and its slots as pushed, until its result comes) as an event. Its
// strings' texts are copied into `keepIn`, or, without a
// frame to keep them in, left where the plug-in has them, for a line written at once. False
// where the frame has no room for them.
bool makeCall(const Event& call, const void* result, Frame* keepIn, Event& into) {
    into.kind = EventKind::call;
    into.native = findNativeInfo(call.hash);
    into.hash = call.hash;
    into.slotCount = call.slotCount;
    into.texts = {};
    into.bytes = {};
    into.bytesRead = 0;
    const std::span<const NativeKind> params = paramsOf(into.native);
    const std::span<const std::uint64_t> pushed(call.slots.data(), call.slotCount);
    std::size_t textCount = 0;
    for (std::size_t i = 0; i < call.slotCount; ++i) {
        const ValueForm form = argumentForm(kindOfSlot(params, i));
        into.slots[i] = recordedSlot(params, pushed, i, form);
        if (form != ValueForm::text) {
            continue;
        }
        const auto* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(pushed[i]));
        std::optional<std::string_view> kept = text != nullptr ? text : "";
        if (keepIn != nullptr && !(kept = keepIn->keepBytes(*kept))) {
            return false;
        }
        into.texts[textCount++] = *kept;
    }
    into.answer = answerAsRead(answerForm(resultOf(into.native)), result);
    return true;
}

// --- The recorder's state --------------------------------------------------------------

// The output side is shared with onUnregister, which may run on another thread: whoever
// moves the gate from open to busy owns the file and the text until it opens the gate again.
enum Gate : int { gateClosed, gateOpen, gateBusy };  // all zero: the state sits in .bss

// What one load of the DLL records; a load starts it afresh.
struct State {
    // The script's side.
    bool started = false;          // the file was opened, or tried: once per load of the DLL
    bool active = false;           // recording: the file is open and nothing has ended it
    std::size_t currentFrame = 0;  // in Buffers::frames; the other one is the frame before
    bool previousKnown = false;
    Event pending;  // the call being made
    bool loading = false;
    bool loadOpened = false;
    std::uint64_t loadRead = 0;    // bytes the plug-in's read took; the first loadCapacity are kept
    std::uint64_t frameItems = 0;  // the calls, loads and saves of the frame so far

    // The output's side, owned through the gate.
    platform::RecordingFile file = noRecordingFile;
    std::size_t textUsed = 0;         // of Buffers::text
    std::uint64_t written = 0;        // bytes in the file
    std::uint64_t diskAllowance = 0;  // bytes that may still be written before the disk is asked
    bool closingLineRoom = false;     // the disk, when last asked, had room for the closing line
    std::uint64_t sameFrames = 0;     // frames like the one before, not yet written
    std::uint64_t standWritten = 0;   // frames of the current stand already written
    std::uint64_t framesEnded = 0;    // every frame recorded, folded or not
};

// The large parts, apart from the state so that they stay all zero: .bss, not the DLL's file.
struct Buffers {
    Frame frames[2];
    std::array<char, loadCapacity> loadBytes{};
    std::array<char, recording::longestLine> text{};  // the lines not yet written out
};

constinit std::atomic<int> gate{gateClosed};
constinit bool paused = false;  // the program's, not the load's: it outlasts a load
constinit State state;
constinit Buffers buffers;

Frame& current(State& s) {
    return buffers.frames[s.currentFrame];
}
Frame& previous(State& s) {
    return buffers.frames[1 - s.currentFrame];
}

bool live(const State& s) {
    return s.active && !paused;
}

// The bytes of the load so far that the recording keeps.
std::size_t keptOfLoad(const State& s) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(s.loadRead, loadCapacity));
}

// --- Output (the gate held) ------------------------------------------------------------

void closeFile(State& s) {
    if (s.file != noRecordingFile) {
        platform::closeRecordingFile(s.file);
        s.file = noRecordingFile;
    }
}

// Whether `size` more bytes leave the disk its reserve. The disk is asked again only once the
// bytes written since it was last asked could have reached the reserve, or every
// diskLookEvery bytes (other programs fill it too): not in every frame.
bool roomOnDisk(State& s, std::size_t size) {
    if (size <= s.diskAllowance) {
        s.diskAllowance -= size;
        return true;
    }
    const std::optional<std::uint64_t> free = platform::freeDiskSpace(recording::recordingPath);
    const std::uint64_t reserve = recording::diskReserve;
    // The closing line may take a block of the reserve, never its second half.
    s.closingLineRoom = !free || *free >= reserve / 2;
    if (!free) {
        s.diskAllowance = diskLookEvery;  // the system does not say: on as without a reserve
        return true;
    }
    const std::uint64_t room = *free > reserve ? *free - reserve : 0;
    s.diskAllowance = room >= size ? std::min(room - size, diskLookEvery) : 0;
    return room >= size;
}

// All of the bytes, or the file cut back to the whole lines it held before, and closed.
bool writeOut(State& s, const char* bytes, std::size_t size) {
    if (platform::writeAll(s.file, bytes, size) != size) {
        platform::cutRecordingFile(s.file, s.written);  // a full disk, a failing device
        closeFile(s);
        return false;
    }
    s.written += size;
    return true;
}

// A line's first word and the space after it.
void putWord(TextOut& out, std::string_view keyword) {
    out.put(keyword);
    out.put(' ');
}

void writeStopLine(TextOut& out, std::string_view reason) {
    putWord(out, word::stopped);
    out.put(reason);
    out.put('\n');
}

// The text out to the file. Where it would leave the disk less than its reserve, it is dropped
// and the recording ends, after its header, with "stopped DISK-RESERVE"; where the write fails,
// it ends on the last whole line before.
bool flushText(State& s) {
    if (s.file == noRecordingFile) {
        return false;
    }
    const std::size_t size = std::exchange(s.textUsed, 0);
    if (size == 0) {
        return true;
    }
    if (!roomOnDisk(s, size)) {
        if (s.written > 0 && s.closingLineRoom) {
            TextOut out(buffers.text.data(), buffers.text.size());  // in place of the text dropped
            writeStopLine(out, word::diskReserveReason);
            writeOut(s, buffers.text.data(), out.size());
        }
        closeFile(s);
        return false;
    }
    return writeOut(s, buffers.text.data(), size);
}

void stopAtLimit(State& s, std::string_view reason = word::sizeLimitReason) {
    const std::size_t size = word::stopped.size() + 2 + reason.size();
    if (s.textUsed + size > buffers.text.size() && !flushText(s)) {
        return;
    }
    TextOut out(buffers.text.data() + s.textUsed, buffers.text.size() - s.textUsed);
    writeStopLine(out, reason);
    s.textUsed += out.size();
    flushText(s);
    closeFile(s);
}

// One line, written by `write` into the text; the file keeps room for the closing line.
template <class Write>
void putLine(State& s, Write&& write) {
    if (s.file == noRecordingFile) {
        return;
    }
    TextOut line(buffers.text.data() + s.textUsed, buffers.text.size() - s.textUsed);
    write(line);
    line.put('\n');
    if (line.overflowed()) {
        if (!flushText(s)) {
            return;
        }
        line = TextOut(buffers.text.data(), buffers.text.size());
        write(line);
        line.put('\n');
        if (line.overflowed()) {
            stopAtLimit(s);  // one line longer than the whole text buffer
            return;
        }
    }
    if (s.written + s.textUsed + line.size() + longestStopLine > recording::sizeLimit) {
        stopAtLimit(s);
        return;
    }
    s.textUsed += line.size();
}

void putSameFrames(State& s) {
    if (s.sameFrames == 0) {
        return;
    }
    const std::uint64_t frames = std::exchange(s.sameFrames, 0);
    putLine(s, [&](TextOut& out) {
        putWord(out, word::same);
        recording::writeDecimal(out, frames);
    });
}

bool acquireOutput(State& s) {
    int expected = gateOpen;
    if (gate.compare_exchange_strong(expected, gateBusy)) {
        return true;
    }
    s.active = false;  // closed from outside
    return false;
}

void releaseOutput(State& s) {
    s.active = s.active && s.file != noRecordingFile;
    gate.store(s.file != noRecordingFile ? gateOpen : gateClosed);
}

// --- Writing events --------------------------------------------------------------------

// A call's arguments and answer as they follow its name, "257 1 0 = 30 0 0".
void writeCallTail(TextOut& out, const Event& call) {
    recording::writeCallTail(out, paramsOf(call.native), resultOf(call.native),
                             std::span(call.slots.data(), call.slotCount), call.texts, call.answer);
}

void writeBytesLine(TextOut& out, std::string_view keyword, std::string_view bytes) {
    putWord(out, keyword);
    recording::writeQuoted(out, bytes);
}

void writeEvent(TextOut& out, const Event& event) {
    switch (event.kind) {
        case EventKind::call:
            if (event.native != nullptr) {
                out.put(event.native->name);
            } else {
                recording::writeRaw(out, event.hash);
            }
            if (event.slotCount > 0 || hasAnswer(resultOf(event.native))) {
                out.put(' ');
                writeCallTail(out, event);
            }
            return;
        case EventKind::entry:
            out.put(word::entry);
            return;
        case EventKind::load:
            writeBytesLine(out, word::load, event.bytes);
            if (event.bytesRead > event.bytes.size()) {
                out.put(' ');
                putWord(out, word::loadLimitReason);
                recording::writeDecimal(out, event.bytesRead);
            }
            return;
        case EventKind::loadNone:
            putWord(out, word::load);
            out.put(word::none);
            return;
        case EventKind::save:
            writeBytesLine(out, word::save, event.bytes);
            return;
    }
}

void writeWait(TextOut& out, std::uint32_t time) {
    putWord(out, word::wait);
    recording::writeDecimal(out, time);
}

void putFrameEvents(State& s, const Frame& f) {
    for (const Event& event : f.kept()) {
        putLine(s, [&](TextOut& out) { writeEvent(out, event); });
    }
}

// --- Keeping events in the frame --------------------------------------------------------

// The call, or an entry, a load or a save, kept in the frame; false where it has no room for it.
bool keepCall(Frame& f, const Event& call, const void* result) {
    if (f.eventCount == f.events.size() || !makeCall(call, result, &f, f.events[f.eventCount])) {
        return false;
    }
    ++f.eventCount;
    return true;
}

bool keepOther(Frame& f, Event event) {
    std::optional<std::string_view> kept;
    if (f.eventCount == f.events.size() || !(kept = f.keepBytes(event.bytes))) {
        return false;
    }
    event.bytes = *kept;
    f.events[f.eventCount++] = event;
    f.notOnlyCalls = true;
    f.entry = f.entry || event.kind == EventKind::entry;
    return true;
}

// The frame no longer fits: what it holds is written in full, and the rest of it as it comes.
// Its bytes are all free again, what a keep that failed took of them too.
bool spill(State& s, Frame& f) {
    if (!acquireOutput(s)) {
        return false;
    }
    putSameFrames(s);
    putFrameEvents(s, f);
    f.spilled = true;
    f.eventCount = 0;
    f.bytesUsed = 0;
    releaseOutput(s);
    return true;
}

// A line of a spilled frame, straight out.
void putSpilledEvent(State& s, const Event& event) {
    if (acquireOutput(s)) {
        putLine(s, [&](TextOut& out) { writeEvent(out, event); });
        releaseOutput(s);
    }
}

// Whether the frame may hold one more call, load or save; at one more than a replay takes, the
// recording ends on the frame's lines so far, with "stopped FRAME-SIZE".
bool roomInFrame(State& s) {
    if (++s.frameItems <= recording::largestFrame) {
        return true;
    }
    if (acquireOutput(s)) {
        stopAtLimit(s, word::frameSizeReason);
        releaseOutput(s);
    }
    return false;
}

// An entry, a load or a save: kept, or written out when the frame is spilled.
void keepEvent(State& s, EventKind kind, std::string_view bytes, std::uint64_t bytesRead = 0) {
    if (kind != EventKind::entry && !roomInFrame(s)) {
        return;
    }
    Frame& f = current(s);
    const Event event{.kind = kind, .bytes = bytes, .bytesRead = bytesRead};
    if (!f.spilled && (keepOther(f, event) || !spill(s, f))) {
        return;
    }
    if (live(s)) {
        putSpilledEvent(s, event);
    }
}

// --- Frame ends ------------------------------------------------------------------------

// "~ I: TAIL; J: TAIL" for the calls that differ from the frame before.
void writeChanged(TextOut& out, const Frame& f, const Frame& before) {
    out.put(word::changed);
    bool first = true;
    for (std::size_t i = 0; i < f.eventCount; ++i) {
        if (sameEvent(f.events[i], before.events[i])) {
            continue;
        }
        out.put(first ? " " : "; ");
        first = false;
        recording::writeDecimal(out, i);
        out.put(": ");
        writeCallTail(out, f.events[i]);
    }
}

std::size_t fullFrameSize(const Frame& f) {
    TextOut counter(nullptr, 0);
    for (const Event& event : f.kept()) {
        writeEvent(counter, event);
        counter.put('\n');
    }
    writeWait(counter, f.waitTime);
    counter.put('\n');
    return counter.needed();
}

// Less than the frame in full can be: its calls' names, line ends and "wait 0".
std::size_t leastFullFrameSize(const Frame& f) {
    std::size_t size = 7;
    for (const Event& event : f.kept()) {
        size += event.native != nullptr ? event.native->name.size() + 1 : 0;
    }
    return size;
}

// A "~" line where the frame made the calls of the one before, only some with other values,
// and the line is shorter than the frame in full.
bool putChanged(State& s, const Frame& f, const Frame& before) {
    if (f.waitTime != 0 || f.notOnlyCalls || before.notOnlyCalls ||
        !std::ranges::equal(f.kept(), before.kept(), sameShape) ||
        std::ranges::equal(f.kept(), before.kept(), sameEvent)) {
        return false;
    }
    TextOut counter(nullptr, 0);
    writeChanged(counter, f, before);
    const std::size_t size = counter.needed() + 1;
    if (size >= leastFullFrameSize(f) && size >= fullFrameSize(f)) {
        return false;
    }
    putLine(s, [&](TextOut& out) { writeChanged(out, f, before); });
    return true;
}

void endFrame(State& s) {
    Frame& f = current(s);
    s.frameItems = 0;
    if (f.spilled) {
        putLine(s, [&](TextOut& out) { writeWait(out, f.waitTime); });
        s.previousKnown = false;
        f.clear();
        return;
    }
    if (s.previousKnown && !f.entry && sameFrame(f, previous(s))) {
        ++s.sameFrames;
        if (s.sameFrames >= std::clamp(s.standWritten, firstStandPiece, largestStandPiece)) {
            s.standWritten += s.sameFrames;
            putSameFrames(s);
        }
    } else {
        s.standWritten = 0;
        putSameFrames(s);
        if (!(s.previousKnown && putChanged(s, f, previous(s)))) {
            putFrameEvents(s, f);
            putLine(s, [&](TextOut& out) { writeWait(out, f.waitTime); });
        }
    }
    s.currentFrame = 1 - s.currentFrame;
    s.previousKnown = true;
    current(s).clear();
}

// --- Opening ---------------------------------------------------------------------------

// "2026-12-30 04:40:28 UTC".
void writeStarted(TextOut& out, std::chrono::sys_seconds time) {
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{time - day};
    putWord(out, word::started);
    recording::writeDecimal(out, static_cast<std::uint64_t>(static_cast<int>(date.year())));
    // The fields after the year, two digits each, and the mark before each.
    const std::int64_t fields[] = {static_cast<unsigned>(date.month()),
                                   static_cast<unsigned>(date.day()), clock.hours().count(),
                                   clock.minutes().count(), clock.seconds().count()};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        out.put("-- ::"[i]);
        out.put(static_cast<char>('0' + fields[i] / 10 % 10));
        out.put(static_cast<char>('0' + fields[i] % 10));
    }
    out.put(" UTC");
}

void putHeader(State& s) {
    putLine(s, [](TextOut& out) {
        putWord(out, word::magic);
        recording::writeDecimal(out, recording::formatVersion);
    });
    putLine(s, [](TextOut& out) {
        putWord(out, word::plugin);
        out.put(OFFHAND_VERSION);
    });
    const std::chrono::sys_seconds now{std::chrono::seconds{std::time(nullptr)}};
    putLine(s, [&](TextOut& out) { writeStarted(out, now); });
    for (const NativeInfo& native : nativeCatalogue) {
        putLine(s, [&](TextOut& out) {
            putWord(out, word::native);
            recording::writeRaw(out, native.hash);
            out.put(' ');
            out.put(native.name);
        });
    }
}

// The file, where the recording's name is free or its own; where something else has it, the
// header and the one line why, in a file that stands in for the name only where that is safe.
void open(State& s) {
    const platform::RecordingOpen opened = platform::openRecordingFile(recording::recordingPath);
    if (opened.file == noRecordingFile) {
        return;
    }
    s.file = opened.file;
    gate.store(gateBusy);
    putHeader(s);
    if (opened.name == platform::RecordingName::taken) {
        stopAtLimit(s, word::nameTakenReason);
    } else {
        flushText(s);
    }
    s.active = s.file != noRecordingFile;
    releaseOutput(s);
}

// The first start of the script in this load of the DLL opens the recording, unless paused.
void startOnce(State& s) {
    if (!std::exchange(s.started, true) && !paused) {
        open(s);
    }
}

}  // namespace

void onLoad() noexcept {
    int expected = gateOpen;
    if (gate.compare_exchange_strong(expected, gateBusy)) {
        closeFile(state);
    }
    gate.store(gateClosed);
    state = State{};
    buffers.frames[0].clear();
    buffers.frames[1].clear();
}

void onEntry() noexcept {
    State& s = state;
    startOnce(s);
    if (live(s)) {
        keepEvent(s, EventKind::entry, {});
    }
}

void onStandAside() noexcept {
    State& s = state;
    startOnce(s);
    if (!acquireOutput(s)) {
        return;  // never made, or already ended
    }
    putSameFrames(s);
    stopAtLimit(s, word::plainLoadedReason);
    releaseOutput(s);
}

void onNativeInit(std::uint64_t hash) noexcept {
    state.pending.hash = hash;
    state.pending.slotCount = 0;
}

void onNativePush(std::uint64_t slot) noexcept {
    Event& call = state.pending;
    if (call.slotCount < maxSlots) {
        call.slots[call.slotCount++] = slot;
    }
}

void onNativeCall(const void* result) noexcept {
    State& s = state;
    if (!live(s) || !roomInFrame(s)) {
        return;
    }
    Frame& f = current(s);
    if (!f.spilled && (keepCall(f, s.pending, result) || !spill(s, f))) {
        return;
    }
    if (live(s)) {
        Event call;
        makeCall(s.pending, result, nullptr, call);
        putSpilledEvent(s, call);
    }
}

void onWait(std::uint32_t time) noexcept {
    State& s = state;
    if (!live(s)) {
        return;
    }
    current(s).waitTime = time;
    if (!acquireOutput(s)) {
        return;
    }
    endFrame(s);
    if (++s.framesEnded == recording::frameLimit) {
        putSameFrames(s);
        stopAtLimit(s, word::frameLimitReason);
    }
    flushText(s);
    releaseOutput(s);
}

void onLoadBegin() noexcept {
    State& s = state;
    s.loading = true;
    s.loadOpened = false;
    s.loadRead = 0;
}

bool loadInProgress() noexcept {
    return state.loading && live(state);
}

void onLoadOpened() noexcept {
    state.loadOpened = state.loading;
}

void onLoadBytes(const char* bytes, std::size_t size) noexcept {
    State& s = state;
    if (!s.loading) {
        return;
    }
    const std::size_t kept = keptOfLoad(s);
    std::memcpy(buffers.loadBytes.data() + kept, bytes, std::min(size, loadCapacity - kept));
    s.loadRead += size;
}

void onLoadEnd() noexcept {
    State& s = state;
    if (!s.loading) {
        return;
    }
    s.loading = false;
    if (!live(s)) {
        return;
    }
    if (!s.loadOpened) {
        keepEvent(s, EventKind::loadNone, {});
        return;
    }
    keepEvent(s, EventKind::load, std::string_view(buffers.loadBytes.data(), keptOfLoad(s)),
              s.loadRead);
}

void onSave(std::string_view bytes) noexcept {
    State& s = state;
    if (live(s)) {
        keepEvent(s, EventKind::save, bytes);
    }
}

void onUnregister() noexcept {
    State& s = state;
    int expected = gateOpen;
    if (!gate.compare_exchange_strong(expected, gateBusy)) {
        return;  // not recording, or the script is writing (it never is while it waits)
    }
    putSameFrames(s);
    flushText(s);
    closeFile(s);
    gate.store(gateClosed);
}

bool recording() noexcept {
    return state.active && gate.load() != gateClosed;
}

void setPaused(bool on) noexcept {
    paused = on;
}

}  // namespace offhand::recorder
