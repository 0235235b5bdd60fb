// Reading the game double's trace in tests.
#include "tests/support/trace_view.h"

#include <stdexcept>

#include "sim/call_format.h"
#include "sim/game_double.h"
#include "sim/game_hash.h"
#include "src/host/native_catalogue.h"

namespace testing_support {

// Throws for a name that the catalogue lacks, so that countCalls with a misspelt name ends the
// test and does not pass as a count of zero.
std::uint64_t nativeHash(std::string_view name) {
    const offhand::NativeInfo* native = offhand::findNativeInfo(name);
    if (native == nullptr) {
        throw std::invalid_argument("no native named " + std::string(name));
    }
    return native->hash;
}

std::vector<std::string> traceText() {
    std::vector<std::string> lines;
    for (const sim::HostCall& call : sim::gameDouble().trace) {
        lines.push_back(sim::formatCall(call));
    }
    return lines;
}

// One frame is open from the start and each wait opens the next. The calls A, wait, B, wait, C
// give {A} and {B}, and a trace without a wait gives no frames.
std::vector<std::vector<std::string>> framesText() {
    std::vector<std::vector<std::string>> frames(1);
    for (const sim::HostCall& call : sim::gameDouble().trace) {
        if (call.type == sim::HostCall::Type::scriptWait) {
            frames.emplace_back();
        } else if (call.type == sim::HostCall::Type::native) {
            frames.back().push_back(sim::formatCall(call));
        }
    }
    frames.pop_back();  // calls after the last wait belong to no finished frame
    return frames;
}

std::vector<std::string> lastFrameText(std::size_t back) {
    const auto frames = framesText();
    // `back` counts from 1. A value past the first frame gives an empty list, but 0 would index
    // one past the end.
    return back <= frames.size() ? frames[frames.size() - back] : std::vector<std::string>{};
}

int countCalls(std::string_view nativeName) {
    return static_cast<int>(sim::nativeCalls(nativeHash(nativeName)).size());
}

namespace {

bool isCallOf(const std::string& call, std::string_view nativeName) {
    // The bracket must follow the name directly, or a native whose name merely begins with this
    // one would count as well. The size check keeps the index inside the text.
    return call.starts_with(nativeName) && call.size() > nativeName.size() &&
           call[nativeName.size()] == '(';
}

}  // namespace

std::size_t firstCallOf(const std::vector<std::string>& calls, std::string_view nativeName) {
    std::size_t at = 0;
    while (at < calls.size() && !isCallOf(calls[at], nativeName)) {
        ++at;
    }
    return at;
}

int callsOf(const std::vector<std::string>& calls, std::string_view nativeName) {
    int count = 0;
    for (const std::string& call : calls) {
        count += isCallOf(call, nativeName) ? 1 : 0;
    }
    return count;
}

}  // namespace testing_support
