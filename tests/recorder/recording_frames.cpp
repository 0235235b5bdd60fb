// Reading a recording back for tests: the format's own reader for every call line, and a
// plain expansion of "same N" and "~" lines against the frame before.
#include "tests/recorder/recording_frames.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "src/recorder/recording_format.h"

namespace recorder_tests {
namespace {

using namespace offhand::recording;

std::string callName(const std::string& line) {
    return line.substr(0, line.find(' '));
}

// The caller must have a call whose info() is not null, which traceFrames checks first.
std::string lineOf(const offhand::NativeCall& call, bool withAnswer) {
    char buffer[4096];
    TextOut tail(buffer, sizeof buffer);
    writeCallTail(tail, call);
    std::string rest(tail.text());
    if (!withAnswer && offhand::hasAnswer(call.info()->result)) {
        // The last "= " is the answer's even where a string argument holds one too. In "257 1 0 =
        // 30 0 -0.5" it stands at 8, and keeping 7 characters drops the space before it as well.
        // At 0 there are no arguments and nothing is left.
        const auto answer = rest.rfind("= ");  // answers hold no '='
        rest = rest.substr(0, answer == 0 || answer == std::string::npos ? 0 : answer - 1);
    }
    const std::string name(call.info()->name);
    return rest.empty() ? name : name + " " + rest;
}

// "load BYTES" or "save BYTES", the bytes quoted as the recording quotes them.
std::string bytesLine(std::string_view keyword, std::string_view bytes) {
    // The 3 is for the space and the two quotes: "save" with 2 bytes gets 4 + 8 + 3 = 15. The text
    // is written straight into the string, so the string must not change size until out is done.
    std::string line(keyword.size() + 4 * bytes.size() + 3, '\0');  // "\xHH" at most per byte
    TextOut out(line.data(), line.size());
    out.put(keyword);
    out.put(' ');
    writeQuoted(out, bytes);
    line.resize(out.size());
    return line;
}

bool closingLine(const std::string& line) {
    return line == "stopped SIZE-LIMIT" || line == "stopped DISK-RESERVE" ||
           line == "stopped FRAME-SIZE" || line == "stopped PLAIN-LOADED" ||
           line == "stopped NAME-TAKEN";
}

}  // namespace

// Lines up to the first "entry" are the header. After that, lines gather in frame until "wait 0"
// closes it, while "same N" and "~" lines add whole frames made from the last one.
ExpandedRecording expandRecording(const std::string& text) {
    ExpandedRecording result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool inFrame = false;
    Frame frame;
    const auto fail = [&](const std::string& why) {
        if (result.fault.empty()) {
            result.fault = "line " + std::to_string(number) + ": " + why + ": " + line;
        }
    };
    while (std::getline(in, line)) {
        ++number;
        // The break leaves the stream short of its end, so the check after the loop reports too,
        // but fail keeps the first fault.
        if (!result.stopped.empty()) {
            fail("after the closing line");
            break;
        }
        // A closing line may follow the header with no frame between, so it is not taken for a
        // header line.
        if (!inFrame && result.frames.empty() && line != "entry" && !closingLine(line)) {
            result.header.push_back(line);
            continue;
        }
        inFrame = true;
        if (line == "wait 0") {
            result.frames.push_back(frame);
            frame.clear();
        } else if (line.starts_with("same ")) {
            if (!frame.empty() || result.frames.empty()) {
                fail("a count inside a frame");
            }
            const int count = std::stoi(line.substr(5));
            for (int i = 0; i < count; ++i) {
                result.frames.push_back(result.frames.back());
            }
        } else if (line.starts_with("~ ")) {
            if (!frame.empty() || result.frames.empty()) {
                fail("a change inside a frame");
                continue;
            }
            // Works on a copy of the last expanded frame, so changes in a row build on one
            // another.
            Frame changed = result.frames.back();
            std::string rest = line.substr(2);
            while (!rest.empty()) {
                const auto colon = rest.find(": ");
                const std::size_t index = std::stoul(rest.substr(0, colon));
                rest = rest.substr(colon + 2);
                // The entry runs to the next "; " that begins another "I: ".
                std::size_t end = 0;
                for (;;) {
                    end = rest.find("; ", end);
                    if (end == std::string::npos) {
                        break;
                    }
                    // A "; " ends the entry only when digits and ": " follow. In "0: 257 = 1; 2:
                    // 1001 0" the 2 begins the next entry; a "; " in quoted text with a word after
                    // it is passed over.
                    const auto digits = rest.find_first_not_of("0123456789", end + 2);
                    if (digits != end + 2 && digits != std::string::npos &&
                        rest.compare(digits, 2, ": ") == 0) {
                        break;
                    }
                    end += 2;
                }
                const std::string tail = rest.substr(0, end);
                rest = end == std::string::npos ? "" : rest.substr(end + 2);
                if (index >= changed.size()) {
                    fail("a change of a call the frame does not have");
                    break;
                }
                // The name stays and everything after it is replaced. The index counts the frame's
                // lines from 0, events included.
                changed[index] = callName(changed[index]) + " " + tail;
                if (!readCallLine(changed[index])) {
                    fail("a change that does not read");
                }
            }
            result.frames.push_back(changed);
        } else if (closingLine(line)) {
            result.stopped = line.substr(line.find(' ') + 1);
        } else {
            const bool event = line == "entry" || line == "load none" ||
                               line.starts_with("load \"") || line.starts_with("save \"");
            if (!event && !readCallLine(line)) {
                fail("not a line of the recording");
            }
            frame.push_back(line);
        }
    }
    if (!in.eof()) {
        fail("unreadable");
    }
    // Lines after the last "wait 0" are kept as a frame of their own, and the flag tells it from a
    // finished one.
    result.endsMidFrame = !frame.empty();
    if (result.endsMidFrame) {
        result.frames.push_back(frame);
    }
    return result;
}

Frame withoutAnswers(const Frame& frame) {
    Frame shown;
    for (const std::string& line : frame) {
        if (line == "load none" || line == "entry") {
            continue;
        }
        const auto call = readCallLine(line);
        shown.push_back(call ? lineOf(*call, false) : line);
    }
    return shown;
}

std::vector<Frame> traceFrames(const std::vector<sim::HostCall>& trace) {
    std::vector<Frame> frames;
    Frame frame;
    for (const sim::HostCall& call : trace) {
        switch (call.type) {
            case sim::HostCall::Type::scriptWait:
                // A wait closes the frame even when it is empty, so that frames and waits keep the
                // same count.
                frames.push_back(frame);
                frame.clear();
                break;
            case sim::HostCall::Type::fileRead:
            case sim::HostCall::Type::fileWrite:
                frame.push_back(
                    bytesLine(call.type == sim::HostCall::Type::fileRead ? word::load : word::save,
                              call.bytes));
                break;
            case sim::HostCall::Type::native: {
                // Without info() there is no name or kind to write with, and lineOf would
                // dereference null.
                if (call.info() == nullptr) {
                    frame.push_back("unknown native");
                    break;
                }
                frame.push_back(lineOf(call, false));
                break;
            }
            default:
                break;
        }
    }
    if (!frame.empty()) {
        frames.push_back(frame);
    }
    return frames;
}

// No value means that no regular file is there, while a file of no bytes gives an empty string.
// Binary mode keeps the bytes as written on Windows too.
std::optional<std::string> readRecording() {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(recordingPath, ignored)) {
        return std::nullopt;
    }
    std::ifstream in(recordingPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace recorder_tests
