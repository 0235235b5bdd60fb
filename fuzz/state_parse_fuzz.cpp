// Any bytes as the state file's content: the reader never crashes or throws, and its outcome
// equals that of a plain model of the field rules, written character by character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "src/persistence/holster_state.h"

namespace {

using offhand::Hash;
using offhand::HolsterState;

struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    bool atEnd() const { return at >= text.size(); }
    char peek() const { return text[at]; }
};

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// White space, an optional sign, one or more digits. Gives the sign and the magnitude,
// saturated just above the largest 32-bit unsigned value.
std::optional<std::pair<bool, std::uint64_t>> field(Cursor& c) {
    while (!c.atEnd() && isWhiteSpace(c.peek())) {
        ++c.at;
    }
    if (c.atEnd()) {
        return std::nullopt;
    }
    bool negative = false;
    if (c.peek() == '+' || c.peek() == '-') {
        negative = c.peek() == '-';
        ++c.at;
    }
    if (c.atEnd() || !isDigit(c.peek())) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    while (!c.atEnd() && isDigit(c.peek())) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c.peek() - '0');
        if (magnitude > 0xFFFFFFFFull) {
            magnitude = 0x100000000ull;
        }
        ++c.at;
    }
    return std::pair{negative, magnitude};
}

std::optional<bool> flag(Cursor& c) {
    const auto f = field(c);
    if (!f || f->second > 1 || (f->first && f->second == 1)) {
        return std::nullopt;
    }
    return f->second == 1;
}

std::optional<HolsterState> model(std::string_view text) {
    Cursor c{text};
    const auto component = field(c);
    if (!component || component->second > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    const auto worn = flag(c);
    if (!worn) {
        return std::nullopt;
    }
    const auto previous = flag(c);
    if (!previous) {
        return std::nullopt;
    }
    const auto magnitude = static_cast<std::uint32_t>(component->second);
    return HolsterState{Hash{component->first ? 0u - magnitude : magnitude}, *worn, *previous};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    HolsterState state{Hash{0xDEADBEEF}, false, true};
    const bool read = offhand::parseHolsterState(in, state);

    const std::optional<HolsterState> expected = model(text);
    if (read != expected.has_value()) {
        std::abort();
    }
    if (read ? !(state == *expected) : !(state == HolsterState{Hash{0xDEADBEEF}, false, true})) {
        std::abort();  // a failed read must leave the values alone
    }
    return 0;
}
