// The game double's trace, read as text: one line per call, split into frames at each wait.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

std::uint64_t nativeHash(std::string_view name);

// All host calls recorded since the double was last reset, formatted.
std::vector<std::string> traceText();

// The native calls of each frame: element k holds the calls before the (k+1)-th wait, so the
// first element also holds the start-up.
std::vector<std::vector<std::string>> framesText();

// The native calls of one frame from the end: 1 is the last frame run.
std::vector<std::string> lastFrameText(std::size_t back = 1);

int countCalls(std::string_view nativeName);

// Where the first call of a native stands in formatted calls; their size when there is none.
std::size_t firstCallOf(const std::vector<std::string>& calls, std::string_view nativeName);
// How many of the formatted calls are of the native.
int callsOf(const std::vector<std::string>& calls, std::string_view nativeName);

}  // namespace testing_support
