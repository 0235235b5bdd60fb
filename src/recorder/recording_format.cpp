// Values of the recording as text, both ways. Every writer appends to a TextOut; every reader
// takes exactly one value from the front of its input.
#include "src/recorder/recording_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "src/recorder/quoted_text.h"

namespace offhand::recording {
namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

void writeHex(TextOut& out, std::uint64_t value, int digits) {
    char text[18] = {'0', 'x'};
    for (int i = 0; i < digits; ++i) {
        text[2 + i] = hexDigits[(value >> (4 * (digits - 1 - i))) & 0xF];
    }
    out.put(std::string_view(text, static_cast<std::size_t>(2 + digits)));
}

bool isScalar(NativeKind kind) {
    return kind != NativeKind::string && kind != NativeKind::buffer && kind != NativeKind::none &&
           kind != NativeKind::position;
}

bool fitsKind(NativeKind kind, std::uint64_t slot) {
    switch (kind) {
        case NativeKind::boolean:
            return slot <= 1;
        case NativeKind::text:
            return true;
        default:
            return (slot >> 32) == 0;
    }
}

std::uint32_t low32(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot);
}

std::uint32_t resultLow32(const std::uint64_t* result) {
    std::uint32_t value;
    std::memcpy(&value, result, sizeof value);
    return value;
}

// The front token, up to the next space or the end.
std::string_view frontToken(std::string_view in) {
    return in.substr(0, in.find(' '));
}

std::optional<std::uint64_t> parseHexDigits(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) {
        const char* at = std::strchr(hexDigits, c);
        if (c == '\0' || at == nullptr) {
            return std::nullopt;  // upper case only, as written
        }
        value = value << 4 | static_cast<std::uint64_t>(at - hexDigits);
    }
    return value;
}

// "0x" and exactly `digits` hex digits as the whole front token.
std::optional<std::uint64_t> readHexToken(std::string_view& in, std::size_t digits) {
    const std::string_view token = frontToken(in);
    if (token.size() != 2 + digits || !token.starts_with("0x")) {
        return std::nullopt;
    }
    const auto value = parseHexDigits(token.substr(2));
    if (value) {
        in.remove_prefix(token.size());
    }
    return value;
}

}  // namespace

void TextOut::put(std::string_view text) {
    needed_ += text.size();
    if (text.empty()) {
        return;
    }
    const auto room = static_cast<std::size_t>(end_ - at_);
    if (text.size() > room) {
        overflowed_ = true;
        return;
    }
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
}

void writeInteger(TextOut& out, std::int32_t value) {
    char text[12];
    out.put(std::string_view(
        text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void writeDecimal(TextOut& out, std::uint64_t value) {
    char text[21];
    out.put(std::string_view(
        text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void writeHash(TextOut& out, std::uint32_t value) {
    writeHex(out, value, 8);
}

void writeText(TextOut& out, std::uint64_t value) {
    writeHex(out, value, 16);
}

void writeReal(TextOut& out, float value) {
    if (std::isnan(value)) {
        out.put("nan:");
        writeHash(out, std::bit_cast<std::uint32_t>(value));
        return;
    }
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.put(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void writeQuoted(TextOut& out, std::string_view bytes) {
    out.put('"');
    for (const char c : bytes) {
        out.put(quoting::speltByte(c, quoting::Spelling::recording).view());
    }
    out.put('"');
}

void writeArgument(TextOut& out, NativeKind kind, std::uint64_t slot) {
    if (!fitsKind(kind, slot)) {
        writeText(out, slot);
        return;
    }
    switch (kind) {
        case NativeKind::hash:
            writeHash(out, low32(slot));
            return;
        case NativeKind::boolean:
            out.put(slot == 1 ? '1' : '0');
            return;
        case NativeKind::real:
            writeReal(out, std::bit_cast<float>(low32(slot)));
            return;
        case NativeKind::entity:
        case NativeKind::prompt:
        case NativeKind::group:
        case NativeKind::integer:
            writeInteger(out, static_cast<std::int32_t>(low32(slot)));
            return;
        default:
            writeText(out, slot);  // text, and anything a scalar slot cannot say
            return;
    }
}

void writeAnswer(TextOut& out, NativeKind kind, const std::uint64_t* result) {
    switch (kind) {
        case NativeKind::none:
            return;
        case NativeKind::hash:
            writeHash(out, resultLow32(result));
            return;
        case NativeKind::boolean:
            writeDecimal(out, resultLow32(result));
            return;
        case NativeKind::real:
            writeReal(out, std::bit_cast<float>(resultLow32(result)));
            return;
        case NativeKind::text:
            writeText(out, result[0]);
            return;
        case NativeKind::position:
            for (int i = 0; i < 3; ++i) {
                if (i > 0) {
                    out.put(' ');
                }
                writeReal(out, std::bit_cast<float>(resultLow32(result + i)));
            }
            return;
        default:
            writeInteger(out, static_cast<std::int32_t>(resultLow32(result)));
            return;
    }
}

void writeCallTail(TextOut& out, const NativeInfo& native, std::span<const std::uint64_t> slots,
                   const std::uint64_t* result) {
    std::array<std::uint64_t, 16> seen{};  // buffer addresses, in the order of first use
    unsigned seenCount = 0;
    bool first = true;
    const auto separate = [&] {
        if (!first) {
            out.put(' ');
        }
        first = false;
    };
    for (std::size_t i = 0; i < slots.size(); ++i) {
        separate();
        const NativeKind kind = i < native.params.size() ? native.params[i] : NativeKind::text;
        if (kind == NativeKind::string) {
            const auto* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(slots[i]));
            writeQuoted(out, text != nullptr ? std::string_view(text) : std::string_view());
        } else if (kind == NativeKind::buffer) {
            // Numbered by distinct address, in the order of first use.
            unsigned number = 0;
            while (number < seenCount && seen[number] != slots[i]) {
                ++number;
            }
            if (number == seenCount && seenCount < seen.size()) {
                seen[seenCount++] = slots[i];
            }
            number += 1;
            out.put('&');
            writeDecimal(out, number);
        } else {
            writeArgument(out, kind, slots[i]);
        }
    }
    if (native.result != NativeKind::none) {
        separate();
        out.put('=');
        out.put(' ');
        writeAnswer(out, native.result, result);
    }
}

// --- Reading -----------------------------------------------------------------------------

namespace {

// A decimal token of T's range from the front of `in`; a sign only where T has one, never '+'.
template <typename T>
std::optional<T> readDecimalToken(std::string_view& in) {
    const std::string_view token = frontToken(in);
    T value = 0;
    if (token.empty() || token.starts_with('+')) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    in.remove_prefix(token.size());
    return value;
}

}  // namespace

std::optional<std::int32_t> readInteger(std::string_view& in) {
    return readDecimalToken<std::int32_t>(in);
}

std::optional<std::uint64_t> readDecimal(std::string_view& in) {
    return readDecimalToken<std::uint64_t>(in);
}

std::optional<std::uint32_t> readHash(std::string_view& in) {
    const auto value = readHexToken(in, 8);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint64_t> readText(std::string_view& in) {
    return readHexToken(in, 16);
}

std::optional<float> readReal(std::string_view& in) {
    const std::string_view token = frontToken(in);
    float value = 0;
    if (token == "inf" || token == "-inf") {
        value = std::numeric_limits<float>::infinity();
        value = token == "inf" ? value : -value;
    } else if (token.starts_with("nan:")) {
        std::string_view bits = token.substr(4);
        const auto raw = readHexToken(bits, 8);
        if (!raw || !bits.empty()) {
            return std::nullopt;
        }
        value = std::bit_cast<float>(static_cast<std::uint32_t>(*raw));
        if (!std::isnan(value)) {
            return std::nullopt;
        }
    } else {
        // Only what to_chars writes: no sign but '-', no hex, no inf or nan spelt otherwise.
        if (token.find_first_not_of("0123456789.e+-") != std::string_view::npos) {
            return std::nullopt;
        }
        return readDecimalToken<float>(in);
    }
    in.remove_prefix(token.size());
    return value;
}

std::optional<std::string> readQuoted(std::string_view& in) {
    if (!in.starts_with('"')) {
        return std::nullopt;
    }
    quoting::QuotedTextRead read = quoting::readQuotedText(in, 0, quoting::Spelling::recording);
    if (read.fault != quoting::QuotedTextRead::Fault::none) {
        return std::nullopt;
    }
    in.remove_prefix(read.end);
    return std::move(read.text);
}

std::optional<RecordedArgument> readArgument(std::string_view& in, NativeKind kind) {
    RecordedArgument argument;
    argument.kind = kind;
    if (kind == NativeKind::string) {
        auto text = readQuoted(in);
        if (!text) {
            return std::nullopt;
        }
        argument.text = std::move(*text);
        return argument;
    }
    if (kind == NativeKind::buffer) {
        std::string_view rest = in;
        if (!rest.starts_with('&')) {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        const auto number = readDecimal(rest);
        if (!number || *number == 0 || *number > 64) {
            return std::nullopt;
        }
        argument.buffer = static_cast<unsigned>(*number);
        in = rest;
        return argument;
    }
    if (!isScalar(kind)) {
        return std::nullopt;
    }
    // A slot its kind cannot hold is written raw (see writeArgument).
    if (kind != NativeKind::text && frontToken(in).size() == 18) {
        std::string_view rest = in;
        const auto raw = readText(rest);
        if (raw && !fitsKind(kind, *raw)) {
            argument.slot = *raw;
            in = rest;
            return argument;
        }
        return std::nullopt;
    }
    switch (kind) {
        case NativeKind::hash: {
            const auto value = readHash(in);
            if (!value) {
                return std::nullopt;
            }
            argument.slot = *value;
            return argument;
        }
        case NativeKind::boolean: {
            const std::string_view token = frontToken(in);
            if (token != "0" && token != "1") {
                return std::nullopt;
            }
            argument.slot = token == "1" ? 1 : 0;
            in.remove_prefix(1);
            return argument;
        }
        case NativeKind::real: {
            const auto value = readReal(in);
            if (!value) {
                return std::nullopt;
            }
            argument.slot = std::bit_cast<std::uint32_t>(*value);
            return argument;
        }
        case NativeKind::text: {
            const auto value = readText(in);
            if (!value) {
                return std::nullopt;
            }
            argument.slot = *value;
            return argument;
        }
        default: {
            const auto value = readInteger(in);
            if (!value) {
                return std::nullopt;
            }
            argument.slot = static_cast<std::uint32_t>(*value);
            return argument;
        }
    }
}

std::optional<AnswerSlots> readAnswer(std::string_view& in, NativeKind kind) {
    AnswerSlots slots{};
    std::string_view rest = in;
    switch (kind) {
        case NativeKind::none:
            return std::nullopt;
        case NativeKind::hash: {
            const auto value = readHash(rest);
            if (!value) {
                return std::nullopt;
            }
            slots[0] = *value;
            break;
        }
        case NativeKind::boolean: {
            const auto value = readDecimal(rest);
            if (!value || *value > 0xFFFFFFFF) {
                return std::nullopt;
            }
            slots[0] = *value;
            break;
        }
        case NativeKind::real: {
            const auto value = readReal(rest);
            if (!value) {
                return std::nullopt;
            }
            slots[0] = std::bit_cast<std::uint32_t>(*value);
            break;
        }
        case NativeKind::text: {
            const auto value = readText(rest);
            if (!value) {
                return std::nullopt;
            }
            slots[0] = *value;
            break;
        }
        case NativeKind::position:
            for (int i = 0; i < 3; ++i) {
                if (i > 0) {
                    if (!rest.starts_with(' ')) {
                        return std::nullopt;
                    }
                    rest.remove_prefix(1);
                }
                const auto value = readReal(rest);
                if (!value) {
                    return std::nullopt;
                }
                slots[static_cast<std::size_t>(i)] = std::bit_cast<std::uint32_t>(*value);
            }
            break;
        case NativeKind::string:
        case NativeKind::buffer:
            return std::nullopt;
        default: {
            const auto value = readInteger(rest);
            if (!value) {
                return std::nullopt;
            }
            slots[0] = static_cast<std::uint32_t>(*value);
            break;
        }
    }
    in = rest;
    return slots;
}

std::optional<RecordedCall> readCallTail(const NativeInfo& native, std::string_view tail) {
    RecordedCall call;
    call.native = &native;
    std::string_view in = tail;
    while (!in.empty() && in != "=" && !in.starts_with("= ")) {
        const std::size_t i = call.arguments.size();
        const NativeKind kind = i < native.params.size() ? native.params[i] : NativeKind::text;
        auto argument = readArgument(in, kind);
        if (!argument) {
            return std::nullopt;
        }
        call.arguments.push_back(std::move(*argument));
        if (in.empty()) {
            break;
        }
        if (!in.starts_with(' ') || in.size() == 1) {
            return std::nullopt;
        }
        in.remove_prefix(1);
    }
    if (native.result == NativeKind::none) {
        return in.empty() ? std::optional(std::move(call)) : std::nullopt;
    }
    if (!in.starts_with("= ")) {
        return std::nullopt;
    }
    in.remove_prefix(2);
    const auto answer = readAnswer(in, native.result);
    if (!answer || !in.empty()) {
        return std::nullopt;
    }
    call.answer = *answer;
    return call;
}

std::optional<RecordedCall> readCallLine(std::string_view line) {
    const std::string_view name = frontToken(line);
    const NativeInfo* native = findNativeInfo(name);
    if (native == nullptr) {
        return std::nullopt;
    }
    std::string_view tail = line.substr(name.size());
    if (!tail.empty()) {
        if (!tail.starts_with(' ') || tail.size() == 1) {
            return std::nullopt;
        }
        tail.remove_prefix(1);
    }
    return readCallTail(*native, tail);
}

void writeCallTail(TextOut& out, const RecordedCall& call) {
    if (call.native == nullptr) {
        return;
    }
    const NativeInfo& native = *call.native;
    bool first = true;
    const auto separate = [&] {
        if (!first) {
            out.put(' ');
        }
        first = false;
    };
    for (const RecordedArgument& argument : call.arguments) {
        separate();
        if (argument.kind == NativeKind::string) {
            writeQuoted(out, argument.text);
        } else if (argument.kind == NativeKind::buffer) {
            out.put('&');
            writeDecimal(out, argument.buffer);
        } else {
            writeArgument(out, argument.kind, argument.slot);
        }
    }
    if (native.result != NativeKind::none) {
        separate();
        out.put("= ");
        writeAnswer(out, native.result, call.answer.data());
    }
}

}  // namespace offhand::recording
