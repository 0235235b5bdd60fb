// The quoted-text writer and its reader.
#include "src/recorder/quoted_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>

namespace offhand::quoting {

// A digit's place in hexDigits is its value: "1F" gives 1, then 1 << 4 | 15 = 31. No digits give
// 0, and past sixteen the first are shifted out, so the length is the caller's to check.
std::optional<std::uint64_t> upperHexValue(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) {
        const char* at = std::strchr(hexDigits, c);
        // strchr finds the terminator too, so a NUL would pass as a digit worth 16.
        if (c == '\0' || at == nullptr) {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint64_t>(at - hexDigits);
    }
    return value;
}

namespace {

// The size is checked first because a text that ends early hands in fewer than two digits, and
// from_chars below is given exactly two.
std::optional<std::uint64_t> hexByte(std::string_view digits, Spelling spelling) {
    if (digits.size() != 2) {
        return std::nullopt;
    }
    if (spelling == Spelling::recording) {
        return upperHexValue(digits);  // upper case only, as written
    }
    unsigned value = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + 2, value, 16);
    // from_chars succeeds on a valid start: "4G" gives 4 with `stop` after one digit, so `stop`
    // must be checked too.
    if (error != std::errc{} || stop != digits.data() + 2) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string quotedText(std::string_view text, Spelling spelling) {
    std::string out = "\"";
    for (const char c : text) {
        out += speltByte(c, spelling).view();
    }
    return out + '"';
}

QuotedTextRead readQuotedText(std::string_view line, std::size_t quote, Spelling spelling) {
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
        const auto byte = static_cast<unsigned char>(line[i]);
        if (spelling == Spelling::recording && (byte < 0x20 || byte >= 0x7F)) {
            return fail(QuotedTextRead::Fault::unescapedByte, i);  // written escaped, never itself
        }
        if (line[i] != '\\') {
            read.text += line[i];
            continue;
        }
        if (i + 1 == line.size()) {
            break;  // a backslash that ends the line escapes nothing
        }
        const std::size_t backslash = i;
        const char next = line[++i];
        if (next == 'x') {
            // i is still inside the line here, so i + 1 is at most its size and substr cannot
            // throw; it only comes back short.
            const auto value = hexByte(line.substr(i + 1, 2), spelling);
            if (!value) {
                return fail(QuotedTextRead::Fault::badHexEscape, backslash);
            }
            read.text += static_cast<char>(*value);
            // i stands on the x: this moves it to the second digit, and the loop's own step goes
            // past it.
            i += 2;
            continue;
        }
        // An escaped quote is consumed here, so the loop's test for the closing quote never sees
        // it.
        const auto named = std::ranges::find(namedEscapes, next, &NamedEscape::name);
        if (named == std::end(namedEscapes) ||
            (spelling == Spelling::recording && !named->inRecordings)) {
            return fail(QuotedTextRead::Fault::unknownEscape, backslash);
        }
        read.text += named->byte;
    }
    return fail(QuotedTextRead::Fault::noClosingQuote, line.size());
}

}  // namespace offhand::quoting
