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

// A text from a recording (a header field, a call, a state file), with control bytes and bytes
// of 0x80 and more as \xHH, cut after a few hundred characters with a mark that says how long
// it was, so that no recording can flood or steer the terminal.
std::string shownRecorded(std::string_view text);

}  // namespace offhand_sim
