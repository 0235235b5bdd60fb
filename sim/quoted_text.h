// Texts in quotes, as the scenario files, the timeline, the trace and the soak write them: the
// writer and its reader side by side, so that whatever one writes the other reads back as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sim/sim_api.h"

namespace sim {

// The text quoted, with \n, \t, \", \\ and \xHH for every other control byte and every byte
// of 0x80 and more (UTF-8 included), so that it prints the same on any terminal or console.
SIM_API std::string quotedText(std::string_view text);

struct QuotedTextRead {
    enum class Fault { none, badHexEscape, unknownEscape, noClosingQuote };
    Fault fault = Fault::none;
    std::string text;     // escapes resolved; up to the fault when there is one
    std::size_t end = 0;  // past the closing quote; at an escape's fault, its backslash
};

// Reads the quoted text whose opening quote is at `quote` in `line`. A backslash that ends the
// line escapes nothing, and the text then has no closing quote.
SIM_API QuotedTextRead readQuotedText(std::string_view line, std::size_t quote);

}  // namespace sim
