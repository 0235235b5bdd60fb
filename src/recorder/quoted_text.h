// Texts in quotes, as every file and message of the tools writes them (recordings, scenarios,
// the trace, the timeline, the soak): one grammar, its writer and its reader side by side, so
// that whatever one writes the other reads back as it was. It stands here, beside the
// recording's text form, because the recorder build writes it too, without allocating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace offhand::quoting {

// Between its quotes a text is its printable ASCII bytes as they are and the escapes \", \\,
// \n, \t and \xHH (HH two hex digits, any byte). A recording spells each text one way only:
// every byte outside printable ASCII as \xHH, in upper case, and its reader takes that spelling
// alone. Scenarios, traces and messages give \n and \t their names, and their reader takes any
// spelling of the grammar, bytes written unescaped too.
enum class Spelling { recording, readable };

struct NamedEscape {
    char name;  // after the backslash
    char byte;
    bool inRecordings;
};
inline constexpr NamedEscape namedEscapes[] = {
    {'"', '"', true},
    {'\\', '\\', true},
    {'n', '\n', false},
    {'t', '\t', false},
};

// One byte as it stands between the quotes: itself or its escape.
struct SpeltByte {
    char text[4];
    std::size_t size;
    std::string_view view() const { return {text, size}; }
};

// Hex digits as the tools write them, upper case.
inline constexpr char hexDigits[] = "0123456789ABCDEF";

// The value of `digits` in upper-case hex, as written; nothing where another byte stands in it.
std::optional<std::uint64_t> upperHexValue(std::string_view digits);

inline SpeltByte speltByte(char c, Spelling spelling) {
    for (const NamedEscape& escape : namedEscapes) {
        if (c == escape.byte && (escape.inRecordings || spelling == Spelling::readable)) {
            return {{'\\', escape.name}, 2};
        }
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
        return {{'\\', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xF]}, 4};
    }
    return {{c}, 1};
}

// The text in its quotes.
std::string quotedText(std::string_view text, Spelling spelling = Spelling::readable);

struct QuotedTextRead {
    enum class Fault { none, badHexEscape, unknownEscape, noClosingQuote, unescapedByte };
    Fault fault = Fault::none;
    std::string text;     // escapes resolved; up to the fault when there is one
    std::size_t end = 0;  // past the closing quote; at an escape's fault, its backslash
};

// Reads the quoted text whose opening quote is at `quote` in `line`. A backslash that ends the
// line escapes nothing, and the text then has no closing quote.
QuotedTextRead readQuotedText(std::string_view line, std::size_t quote,
                              Spelling spelling = Spelling::readable);

}  // namespace offhand::quoting
