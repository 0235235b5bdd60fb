// The runner's escapes for names and tokens in messages.
#include "tools/offhand-sim/shown_text.h"

#include "src/recorder/quoted_text.h"

namespace offhand_sim {
namespace {

constexpr std::size_t shownLimit = 40;
constexpr std::size_t recordedLimit = 300;

}  // namespace

std::string shownName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            // As a recording spells it: \xHH, where a quoted text would name \n and \t.
            out += offhand::quoting::speltByte(c, offhand::quoting::Spelling::recording).view();
        } else {
            out += c;
        }
    }
    return out;
}

std::string shownToken(std::string_view token) {
    if (token.size() <= shownLimit) {
        return offhand::quoting::quotedText(token);
    }
    std::size_t cut = shownLimit;
    while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) {
        --cut;  // a UTF-8 character is shown whole or not at all
    }
    return offhand::quoting::quotedText(token.substr(0, cut)) + "... (" +
           std::to_string(token.size()) + " characters)";
}

std::string shownRecorded(std::string_view text) {
    std::string shown = shownName(text);
    if (shown.size() <= recordedLimit) {
        return shown;
    }
    const std::size_t length = shown.size();
    std::size_t cut = recordedLimit;
    const std::size_t escape = shown.rfind("\\x", cut);
    if (escape != std::string::npos && escape + 4 > cut) {
        cut = escape;  // an escape is shown whole or not at all
    }
    shown.resize(cut);
    return shown + "... (cut: " + std::to_string(length) + " characters)";
}

}  // namespace offhand_sim
