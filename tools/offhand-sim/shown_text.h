// How the runner shows what it was given (file names, tokens) in its messages and header:
// every byte a terminal would not print as itself written as \xHH.
#pragma once

#include <string>
#include <string_view>

namespace offhand_sim {

// A file name as it stands, with control bytes and bytes of 0x80 and more as \xHH.
std::string shownName(std::string_view name);
// A token quoted as a scenario file writes it, cut short after 40 bytes so that a huge one
// cannot flood the terminal.
std::string shownToken(std::string_view token);

}  // namespace offhand_sim
