// The recording layer: frames kept as words, so that a frame like the one before costs one
// comparison and becomes a count; a frame that differs only in some calls' values becomes one
// "~" line; anything else is written in full. The text goes to the file at frame ends, through
// one open made when the script first starts. A file that cannot be made or written, or the
// size limit, ends the recording; the plug-in goes on as if it had never been there.
#include "src/recorder/recorder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <ctime>
#include <span>
#include <utility>

#include "src/host/native_catalogue.h"
#include "src/platform/recording_file.h"
#include "src/recorder/recording_format.h"

#ifndef OFFHAND_VERSION
#error "the recorder writes the plug-in's version: define OFFHAND_VERSION"
#endif

namespace offhand::recorder {
namespace {

using recording::TextOut;
namespace word = recording::word;
using platform::closeRecordingFile;
using platform::createRecordingFile;
using platform::noRecordingFile;
using platform::RecordingFile;
using platform::writeRecordingFile;

// --- Natives by hash -------------------------------------------------------------------

constexpr std::size_t lookupSize = 128;

constexpr std::size_t lookupStart(std::uint64_t hash) {
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15) >> 57);
}

struct NativeLookup {
    std::array<std::int8_t, lookupSize> index{};
};

constexpr NativeLookup makeLookup() {
    static_assert(nativeCatalogue.size() < lookupSize / 2);
    NativeLookup lookup;
    lookup.index.fill(-1);
    for (std::size_t i = 0; i < nativeCatalogue.size(); ++i) {
        std::size_t at = lookupStart(nativeCatalogue[i].hash);
        while (lookup.index[at] >= 0) {
            at = (at + 1) % lookupSize;
        }
        lookup.index[at] = static_cast<std::int8_t>(i);
    }
    return lookup;
}

constexpr NativeLookup nativeLookup = makeLookup();

// The catalogue index of a hash, or -1.
int nativeIndex(std::uint64_t hash) {
    for (std::size_t at = lookupStart(hash);; at = (at + 1) % lookupSize) {
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): a small signed number, -1 for none.
        const int index = nativeLookup.index[at];
        if (index < 0 || nativeCatalogue[static_cast<std::size_t>(index)].hash == hash) {
            return index;
        }
    }
}

NativeKind slotKind(const NativeInfo& native, std::size_t slot) {
    return slot < native.params.size() ? native.params[slot] : NativeKind::text;  // extra: raw
}

// How many words the answer of a result kind takes, in a result buffer's layout.
std::size_t answerWords(NativeKind kind) {
    return kind == NativeKind::none ? 0 : kind == NativeKind::position ? 3 : 1;
}

// The answer as the plug-in reads it: 32-bit kinds from the first four bytes, text eight,
// a position the first four bytes of each of three slots; zero above what is read.
void readAnswer(NativeKind kind, const void* result, std::uint64_t* into) {
    const auto* bytes = static_cast<const unsigned char*>(result);
    switch (kind) {
        case NativeKind::none:
            return;
        case NativeKind::text:
            std::memcpy(into, bytes, 8);
            return;
        case NativeKind::position:
            for (std::size_t i = 0; i < 3; ++i) {
                std::uint32_t low;
                std::memcpy(&low, bytes + 8 * i, 4);
                into[i] = low;
            }
            return;
        default: {
            std::uint32_t low;
            std::memcpy(&low, bytes, 4);
            into[0] = low;
            return;
        }
    }
}

// --- A frame's events, as words --------------------------------------------------------

enum class Event : std::uint8_t { call, unknownCall, entry, load, loadNone, save };

constexpr std::uint64_t eventHeader(Event event, std::size_t native, std::size_t slots) {
    return static_cast<std::uint64_t>(event) | std::uint64_t{native} << 8 |
           std::uint64_t{slots} << 16;
}
Event eventOf(std::uint64_t header) {
    return static_cast<Event>(header & 0xFF);
}
std::size_t nativeOf(std::uint64_t header) {
    return static_cast<std::size_t>(header >> 8 & 0xFF);
}
std::size_t slotsOf(std::uint64_t header) {
    return static_cast<std::size_t>(header >> 16 & 0xFF);
}

std::size_t bytesWords(std::size_t size) {
    return 1 + (size + 7) / 8;  // the size, then the bytes padded with zeros
}

std::string_view bytesAt(const std::uint64_t* words) {
    return {reinterpret_cast<const char*>(words + 1), static_cast<std::size_t>(words[0])};
}

constexpr std::size_t maxSlots = 16;  // the plug-in pushes at most 13
constexpr std::size_t frameWords = std::size_t{1} << 16;
constexpr std::size_t frameEvents = std::size_t{1} << 13;
constexpr std::size_t loadCapacity = std::size_t{1} << 16;
constexpr std::size_t outputCapacity = std::size_t{1} << 20;
constexpr std::string_view stopLine = "stopped SIZE-LIMIT\n";
// A stand (frames like the one before) is written in pieces that grow with it, from about ten
// seconds to about ten minutes of frames at 60 a second: a game that ends in the middle of one
// (a crash) loses at most its last piece, and a long stand stays a few lines.
constexpr std::uint64_t firstStandPiece = 600;
constexpr std::uint64_t largestStandPiece = 36000;

struct Frame {
    std::array<std::uint64_t, frameWords> words{};
    std::array<std::uint32_t, frameEvents + 1> eventAt{};  // and where the last one ends
    std::size_t used = 0;
    std::size_t events = 0;
    std::size_t nameBytes = 0;  // the calls' names and line ends: a full frame is no shorter
    std::uint32_t waitTime = 0;
    bool notOnlyCalls = false;  // an entry, a load or a save too
    bool entry = false;
    bool spilled = false;  // too large to keep: written out as it came

    void clear() {
        used = 0;
        events = 0;
        nameBytes = 0;
        notOnlyCalls = false;
        entry = false;
        spilled = false;
    }
    const std::uint64_t* event(std::size_t i) const { return words.data() + eventAt[i]; }
    std::size_t eventSize(std::size_t i) const { return eventAt[i + 1] - eventAt[i]; }
};

struct PendingCall {
    std::uint64_t hash = 0;
    std::array<std::uint64_t, maxSlots> slots{};
    std::size_t count = 0;
};

// The output side is shared with onUnregister, which may run on another thread: whoever
// moves the gate from open to busy owns the file and the text until it opens the gate again.
enum Gate : int { gateClosed, gateOpen, gateBusy };  // all zero: the state sits in .bss

struct State {
    // The script's side.
    bool started = false;  // the file was opened, or tried: once per load of the DLL
    bool active = false;   // recording: the file is open and nothing has ended it
    bool paused = false;
    bool live = false;             // active and not paused
    std::size_t currentFrame = 0;  // in Buffers::frames; the other one is the frame before
    bool previousKnown = false;
    PendingCall pending;
    bool loading = false;
    bool loadOpened = false;
    bool loadTooLong = false;
    std::size_t loadSize = 0;

    // The output's side, owned through the gate.
    std::atomic<int> gate{gateClosed};
    RecordingFile file = noRecordingFile;
    std::size_t textUsed = 0;        // of Buffers::text
    std::uint64_t written = 0;       // bytes in the file
    std::uint64_t sameFrames = 0;    // frames like the one before, not yet written
    std::uint64_t standWritten = 0;  // frames of the current stand already written
};

// The large parts, apart from the state so that they stay all zero: .bss, not the DLL's file.
struct Buffers {
    Frame frames[2];
    std::array<char, loadCapacity> loadBytes{};
    std::array<std::uint32_t, frameEvents> changed{};  // the calls a "~" line gives
    std::array<char, outputCapacity> text{};
};

constinit State state;
constinit Buffers buffers;

Frame& current(State& s) {
    return buffers.frames[s.currentFrame];
}
Frame& previous(State& s) {
    return buffers.frames[1 - s.currentFrame];
}

void updateLive(State& s) {
    s.live = s.active && !s.paused;
}

// --- Output (the gate held) ------------------------------------------------------------

void closeFile(State& s) {
    if (s.file != noRecordingFile) {
        closeRecordingFile(s.file);
        s.file = noRecordingFile;
    }
}

bool flushText(State& s) {
    if (s.file == noRecordingFile) {
        return false;
    }
    if (s.textUsed == 0) {
        return true;
    }
    const bool ok = writeRecordingFile(s.file, buffers.text.data(), s.textUsed);
    s.written += s.textUsed;
    s.textUsed = 0;
    if (!ok) {
        closeFile(s);  // a full disk, a failing device: the recording ends where it got to
    }
    return ok;
}

void stopAtLimit(State& s) {
    if (s.textUsed + stopLine.size() > buffers.text.size() && !flushText(s)) {
        return;
    }
    std::memcpy(buffers.text.data() + s.textUsed, stopLine.data(), stopLine.size());
    s.textUsed += stopLine.size();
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
    if (s.written + s.textUsed + line.size() + stopLine.size() > recording::sizeLimit) {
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
        out.put(word::same);
        out.put(' ');
        recording::writeDecimal(out, frames);
    });
}

bool acquireOutput(State& s) {
    int expected = gateOpen;
    if (s.gate.compare_exchange_strong(expected, gateBusy)) {
        return true;
    }
    s.active = false;  // closed from outside
    updateLive(s);
    return false;
}

void releaseOutput(State& s) {
    if (s.file == noRecordingFile) {
        s.active = false;
        updateLive(s);
    }
    s.gate.store(s.file != noRecordingFile ? gateOpen : gateClosed);
}

// --- Writing events --------------------------------------------------------------------

void writeName(TextOut& out, const NativeInfo& native) {
    out.put(native.name);
}

bool hasTail(const NativeInfo& native, std::size_t slots) {
    return slots > 0 || native.result != NativeKind::none;
}

// The call's arguments and answer from its words.
void writeTail(TextOut& out, const std::uint64_t* words) {
    const std::uint64_t header = words[0];
    const std::size_t slots = slotsOf(header);
    const std::uint64_t* at = words + 1;
    bool first = true;
    const auto separate = [&] {
        if (!first) {
            out.put(' ');
        }
        first = false;
    };
    if (eventOf(header) == Event::unknownCall) {
        ++at;  // the hash
        for (std::size_t i = 0; i < slots; ++i) {
            separate();
            recording::writeText(out, *at++);
        }
        separate();
        out.put("= ");
        recording::writeText(out, *at);
        return;
    }
    const NativeInfo& native = nativeCatalogue[nativeOf(header)];
    for (std::size_t i = 0; i < slots; ++i) {
        separate();
        const NativeKind kind = slotKind(native, i);
        if (kind == NativeKind::string) {
            recording::writeQuoted(out, bytesAt(at));
            at += bytesWords(static_cast<std::size_t>(at[0]));
        } else if (kind == NativeKind::buffer) {
            out.put('&');
            recording::writeDecimal(out, *at++);
        } else {
            recording::writeArgument(out, kind, *at++);
        }
    }
    if (native.result != NativeKind::none) {
        separate();
        out.put("= ");
        recording::writeAnswer(out, native.result, at);
    }
}

void writeBytesLine(TextOut& out, std::string_view keyword, std::string_view bytes) {
    out.put(keyword);
    out.put(' ');
    recording::writeQuoted(out, bytes);
}

void writeEvent(TextOut& out, const std::uint64_t* words) {
    switch (eventOf(words[0])) {
        case Event::call: {
            const NativeInfo& native = nativeCatalogue[nativeOf(words[0])];
            writeName(out, native);
            if (hasTail(native, slotsOf(words[0]))) {
                out.put(' ');
                writeTail(out, words);
            }
            return;
        }
        case Event::unknownCall:
            recording::writeText(out, words[1]);
            out.put(' ');
            writeTail(out, words);
            return;
        case Event::entry:
            out.put(word::entry);
            return;
        case Event::load:
            writeBytesLine(out, word::load, bytesAt(words + 1));
            return;
        case Event::loadNone:
            out.put(word::load);
            out.put(' ');
            out.put(word::none);
            return;
        case Event::save:
            writeBytesLine(out, word::save, bytesAt(words + 1));
            return;
    }
}

void writeWait(TextOut& out, std::uint32_t time) {
    out.put(word::wait);
    out.put(' ');
    recording::writeDecimal(out, time);
}

void putFrameEvents(State& s, const Frame& f) {
    for (std::size_t i = 0; i < f.events; ++i) {
        putLine(s, [&](TextOut& out) { writeEvent(out, f.event(i)); });
    }
}

// --- Keeping events in the frame --------------------------------------------------------

// Room for `size` more words and one more event, or false.
bool roomFor(const Frame& f, std::size_t size) {
    return f.events < frameEvents && f.used + size <= frameWords;
}

void endEvent(Frame& f, std::size_t start, std::size_t end) {
    f.eventAt[f.events++] = static_cast<std::uint32_t>(start);
    f.used = end;
}

std::size_t putBytes(Frame& f, std::size_t at, std::string_view bytes) {
    const std::size_t size = bytesWords(bytes.size());
    f.words[at + size - 1] = 0;  // padding, so that equal bytes make equal words
    f.words[at] = bytes.size();
    if (!bytes.empty()) {
        std::memcpy(&f.words[at + 1], bytes.data(), bytes.size());
    }
    return at + size;
}

const char* stringAt(std::uint64_t slot) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(slot));
}

bool keepCall(Frame& f, const PendingCall& call, const void* result) {
    const std::size_t start = f.used;
    const int index = nativeIndex(call.hash);
    if (index < 0) {
        if (!roomFor(f, 3 + call.count)) {
            return false;
        }
        std::size_t at = start;
        f.words[at++] = eventHeader(Event::unknownCall, 0, call.count);
        f.words[at++] = call.hash;
        for (std::size_t i = 0; i < call.count; ++i) {
            f.words[at++] = call.slots[i];
        }
        readAnswer(NativeKind::text, result, f.words.data() + at);
        ++at;
        endEvent(f, start, at);
        return true;
    }
    const NativeInfo& native = nativeCatalogue[static_cast<std::size_t>(index)];
    const std::size_t answer = answerWords(native.result);
    if (!roomFor(f, 1 + call.count + answer)) {
        return false;
    }
    std::size_t at = start;
    f.words[at++] = eventHeader(Event::call, static_cast<std::size_t>(index), call.count);
    std::array<std::uint64_t, maxSlots> buffers;  // distinct buffer addresses, in order
    std::size_t bufferCount = 0;
    for (std::size_t i = 0; i < call.count; ++i) {
        const std::uint64_t slot = call.slots[i];
        switch (slotKind(native, i)) {
            case NativeKind::string: {
                const char* text = stringAt(slot);
                const std::string_view bytes = text != nullptr ? text : "";
                if (!roomFor(f,
                             (at - start) + bytesWords(bytes.size()) + (call.count - i) + answer)) {
                    return false;
                }
                at = putBytes(f, at, bytes);
                break;
            }
            case NativeKind::buffer: {
                std::size_t number = 0;
                while (number < bufferCount && buffers[number] != slot) {
                    ++number;
                }
                if (number == bufferCount) {
                    buffers[bufferCount++] = slot;
                }
                f.words[at++] = number + 1;
                break;
            }
            default:
                f.words[at++] = slot;
                break;
        }
    }
    readAnswer(native.result, result, f.words.data() + at);
    at += answer;
    f.nameBytes += native.name.size() + 1;
    endEvent(f, start, at);
    return true;
}

// The frame no longer fits: what it holds is written in full, and the rest of it as it comes.
bool spill(State& s, Frame& f) {
    if (!acquireOutput(s)) {
        return false;
    }
    putSameFrames(s);
    f.eventAt[f.events] = static_cast<std::uint32_t>(f.used);
    putFrameEvents(s, f);
    f.spilled = true;
    f.used = 0;
    f.events = 0;
    releaseOutput(s);
    return true;
}

// A line of a spilled frame, straight out.
template <class Write>
void putSpilledLine(State& s, Write&& write) {
    if (acquireOutput(s)) {
        putLine(s, write);
        releaseOutput(s);
    }
}

// A small event (entry, load, save): kept, or written out when the frame is spilled.
void keepEvent(State& s, Event event, std::string_view bytes) {
    Frame& f = current(s);
    const bool withBytes = event == Event::load || event == Event::save;
    const std::size_t size = 1 + (withBytes ? bytesWords(bytes.size()) : 0);
    if (!f.spilled && (roomFor(f, size) || spill(s, f)) && !f.spilled) {
        const std::size_t start = f.used;
        f.words[start] = eventHeader(event, 0, 0);
        const std::size_t end = withBytes ? putBytes(f, start + 1, bytes) : start + 1;
        endEvent(f, start, end);
        f.notOnlyCalls = true;
        f.entry = f.entry || event == Event::entry;
        return;
    }
    if (!s.live) {
        return;
    }
    putSpilledLine(s, [&](TextOut& out) {
        if (event == Event::entry) {
            out.put(word::entry);
        } else if (event == Event::loadNone) {
            out.put(word::load);
            out.put(' ');
            out.put(word::none);
        } else {
            writeBytesLine(out, event == Event::load ? word::load : word::save, bytes);
        }
    });
}

// --- Frame ends ------------------------------------------------------------------------

bool sameFrame(const Frame& a, const Frame& b) {
    return a.used == b.used && a.events == b.events && a.waitTime == b.waitTime &&
           std::memcmp(a.words.data(), b.words.data(), a.used * sizeof(std::uint64_t)) == 0;
}

bool sameEvent(const Frame& a, const Frame& b, std::size_t i) {
    return a.eventSize(i) == b.eventSize(i) &&
           std::memcmp(a.event(i), b.event(i), a.eventSize(i) * sizeof(std::uint64_t)) == 0;
}

void writeChanged(TextOut& out, const Frame& f, std::size_t count) {
    out.put(word::changed);
    for (std::size_t k = 0; k < count; ++k) {
        out.put(k == 0 ? " " : "; ");
        recording::writeDecimal(out, buffers.changed[k]);
        out.put(": ");
        writeTail(out, f.event(buffers.changed[k]));
    }
}

std::size_t fullFrameSize(const Frame& f) {
    TextOut counter(nullptr, 0);
    for (std::size_t i = 0; i < f.events; ++i) {
        writeEvent(counter, f.event(i));
        counter.put('\n');
    }
    writeWait(counter, f.waitTime);
    counter.put('\n');
    return counter.needed();
}

// A "~" line where the frame made the calls of the one before, only some with other values,
// and the line is shorter than the frame in full.
bool putChanged(State& s, const Frame& f, const Frame& before) {
    if (f.waitTime != 0 || f.notOnlyCalls || before.notOnlyCalls || f.events != before.events) {
        return false;
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < f.events; ++i) {
        const std::uint64_t* event = f.event(i);
        if (event[0] != before.event(i)[0] ||
            (eventOf(event[0]) == Event::unknownCall && event[1] != before.event(i)[1])) {
            return false;  // another native, or another number of slots
        }
        if (!sameEvent(f, before, i)) {
            buffers.changed[count++] = static_cast<std::uint32_t>(i);
        }
    }
    if (count == 0) {
        return false;
    }
    TextOut counter(nullptr, 0);
    writeChanged(counter, f, count);
    const std::size_t size = counter.needed() + 1;
    if (size >= f.nameBytes + 7 && size >= fullFrameSize(f)) {
        return false;
    }
    putLine(s, [&](TextOut& out) { writeChanged(out, f, count); });
    return true;
}

void endFrame(State& s) {
    Frame& f = current(s);
    if (f.spilled) {
        putLine(s, [&](TextOut& out) { writeWait(out, f.waitTime); });
        s.previousKnown = false;
        f.clear();
        return;
    }
    f.eventAt[f.events] = static_cast<std::uint32_t>(f.used);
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

void writeTwoDigits(TextOut& out, unsigned value) {
    out.put(static_cast<char>('0' + value / 10 % 10));
    out.put(static_cast<char>('0' + value % 10));
}

// "2026-12-30 04:40:28 UTC", from the seconds since 1970 (days to a civil date).
void writeStarted(TextOut& out, std::int64_t seconds) {
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const std::int64_t daySeconds = seconds - days * 86400;
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<unsigned>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    out.put(word::started);
    out.put(' ');
    recording::writeDecimal(out, static_cast<std::uint64_t>(year));
    out.put('-');
    writeTwoDigits(out, month);
    out.put('-');
    writeTwoDigits(out, day);
    out.put(' ');
    writeTwoDigits(out, static_cast<unsigned>(daySeconds / 3600));
    out.put(':');
    writeTwoDigits(out, static_cast<unsigned>(daySeconds / 60 % 60));
    out.put(':');
    writeTwoDigits(out, static_cast<unsigned>(daySeconds % 60));
    out.put(" UTC");
}

void putHeader(State& s) {
    putLine(s, [](TextOut& out) {
        out.put(word::magic);
        out.put(' ');
        recording::writeDecimal(out, recording::formatVersion);
    });
    putLine(s, [](TextOut& out) {
        out.put(word::plugin);
        out.put(' ');
        out.put(OFFHAND_VERSION);
    });
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    putLine(s, [&](TextOut& out) { writeStarted(out, now); });
    for (const NativeInfo& native : nativeCatalogue) {
        putLine(s, [&](TextOut& out) {
            out.put(word::native);
            out.put(' ');
            recording::writeText(out, native.hash);
            out.put(' ');
            out.put(native.name);
        });
    }
}

void open(State& s) {
    const RecordingFile file = createRecordingFile(recording::recordingPath);
    if (file == noRecordingFile) {
        return;
    }
    s.file = file;
    s.gate.store(gateBusy);
    putHeader(s);
    flushText(s);
    s.active = s.file != noRecordingFile;
    updateLive(s);
    releaseOutput(s);
}

}  // namespace

void onLoad() noexcept {
    State& s = state;
    int expected = gateOpen;
    if (s.gate.compare_exchange_strong(expected, gateBusy)) {
        closeFile(s);
    }
    s.gate.store(gateClosed);
    s.started = false;
    s.active = false;
    s.paused = false;
    updateLive(s);
    buffers.frames[0].clear();
    buffers.frames[1].clear();
    s.previousKnown = false;
    s.pending.count = 0;
    s.loading = false;
    s.textUsed = 0;
    s.written = 0;
    s.sameFrames = 0;
    s.standWritten = 0;
}

void onEntry() noexcept {
    State& s = state;
    if (!s.started) {
        s.started = true;
        open(s);
    }
    if (s.live) {
        keepEvent(s, Event::entry, {});
    }
}

void onNativeInit(std::uint64_t hash) noexcept {
    PendingCall& call = state.pending;
    call.hash = hash;
    call.count = 0;
}

void onNativePush(std::uint64_t slot) noexcept {
    PendingCall& call = state.pending;
    if (call.count < maxSlots) {
        call.slots[call.count++] = slot;
    }
}

void onNativeCall(const void* result) noexcept {
    State& s = state;
    if (!s.live) {
        return;
    }
    Frame& f = current(s);
    if (!f.spilled && (keepCall(f, s.pending, result) || !spill(s, f) || !f.spilled)) {
        return;
    }
    if (!s.live) {
        return;
    }
    const int index = nativeIndex(s.pending.hash);
    std::array<std::uint64_t, 3> answer{};
    putSpilledLine(s, [&](TextOut& out) {
        const std::span<const std::uint64_t> slots(s.pending.slots.data(), s.pending.count);
        if (index < 0) {
            recording::writeText(out, s.pending.hash);
            for (const std::uint64_t slot : slots) {
                out.put(' ');
                recording::writeText(out, slot);
            }
            readAnswer(NativeKind::text, result, answer.data());
            out.put(" = ");
            recording::writeText(out, answer[0]);
            return;
        }
        const NativeInfo& native = nativeCatalogue[static_cast<std::size_t>(index)];
        readAnswer(native.result, result, answer.data());
        writeName(out, native);
        if (hasTail(native, slots.size())) {
            out.put(' ');
            recording::writeCallTail(out, native, slots, answer.data());
        }
    });
}

void onWait(std::uint32_t time) noexcept {
    State& s = state;
    if (!s.live) {
        return;
    }
    current(s).waitTime = time;
    if (!acquireOutput(s)) {
        return;
    }
    endFrame(s);
    flushText(s);
    releaseOutput(s);
}

void onLoadBegin() noexcept {
    State& s = state;
    s.loading = true;
    s.loadOpened = false;
    s.loadTooLong = false;
    s.loadSize = 0;
}

bool loadInProgress() noexcept {
    return state.loading && state.live;
}

void onLoadOpened() noexcept {
    state.loadOpened = state.loading;
}

void onLoadBytes(const char* bytes, std::size_t size) noexcept {
    State& s = state;
    if (!s.loading) {
        return;
    }
    if (size > buffers.loadBytes.size() - s.loadSize) {
        s.loadTooLong = true;
        return;
    }
    std::memcpy(buffers.loadBytes.data() + s.loadSize, bytes, size);
    s.loadSize += size;
}

void onLoadEnd() noexcept {
    State& s = state;
    if (!s.loading) {
        return;
    }
    s.loading = false;
    if (!s.live) {
        return;
    }
    if (s.loadTooLong) {
        // Bytes beyond what a line may hold: the recording cannot say this load.
        if (acquireOutput(s)) {
            putSameFrames(s);
            stopAtLimit(s);
            releaseOutput(s);
        }
        return;
    }
    if (s.loadOpened) {
        keepEvent(s, Event::load, std::string_view(buffers.loadBytes.data(), s.loadSize));
    } else {
        keepEvent(s, Event::loadNone, {});
    }
}

void onSave(std::string_view bytes) noexcept {
    State& s = state;
    if (s.live) {
        keepEvent(s, Event::save, bytes);
    }
}

void onUnregister() noexcept {
    State& s = state;
    int expected = gateOpen;
    if (!s.gate.compare_exchange_strong(expected, gateBusy)) {
        return;  // not recording, or the script is writing (it never is while it waits)
    }
    putSameFrames(s);
    flushText(s);
    closeFile(s);
    s.gate.store(gateClosed);
}

bool recording() noexcept {
    return state.active && state.gate.load() != gateClosed;
}

void setPaused(bool paused) noexcept {
    state.paused = paused;
    updateLive(state);
}

}  // namespace offhand::recorder
