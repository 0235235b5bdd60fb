// The quoted-text writer and its reader.
#include "sim/quoted_text.h"

#include <charconv>
#include <cstdio>

namespace sim {

// Escaping both the backslash and the quote leaves the closing quote as the only bare one in the
// output, which is how readQuotedText finds the end of the text.
std::string quotedText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, the byte 0xC3 would reach %02X as a negative int and print as
        // FFFFFFC3; unsigned, it gives \xC3.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// Scans from just after `quote` without checking that a quote stands there; what follows the
// closing quote is left to the caller, from `end` on.
QuotedTextRead readQuotedText(std::string_view line, std::size_t quote) {
    QuotedTextRead read;
    auto fail = [&](QuotedTextRead::Fault fault, std::size_t at) {
        read.fault = fault;
        read.end = at;
        return read;
    };
    for (std::size_t i = quote + 1; i < line.size(); ++i) {
        if (line[i] == '"') {
            read.end = i + 1;
            return read;
        }
        if (line[i] != '\\') {
            read.text += line[i];
            continue;
        }
        if (i + 1 == line.size()) {
            break;  // a backslash that ends the line escapes nothing
        }
        // Kept because i moves on to the escaped character, while a fault is reported at the
        // backslash.
        const std::size_t backslash = i;
        const char next = line[++i];
        switch (next) {
            case 'n':
                read.text += '\n';
                break;
            case 't':
                read.text += '\t';
                break;
            case '\\':
            case '"':
                read.text += next;
                break;
            case 'x': {
                unsigned value = 0;
                const char* begin = line.data() + i + 1;
                // Stops at the line's end, so a cut escape such as \x4 is parsed short, not read
                // past the line.
                const char* end = line.data() + std::min(i + 3, line.size());
                const auto [stop, error] = std::from_chars(begin, end, value, 16);
                // One digit alone parses without error, so the stop position must show that both
                // were used.
                if (error != std::errc{} || stop != begin + 2) {
                    return fail(QuotedTextRead::Fault::badHexEscape, backslash);
                }
                read.text += static_cast<char>(value);
                i += 2;
                break;
            }
            default:
                return fail(QuotedTextRead::Fault::unknownEscape, backslash);
        }
    }
    return fail(QuotedTextRead::Fault::noClosingQuote, line.size());
}

}  // namespace sim
