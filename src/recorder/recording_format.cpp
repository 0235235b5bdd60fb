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

using quoting::hexDigits;

// Puts the highest digit first and pads with zeros, so 0x12 in eight digits comes out as
// 0x00000012. The buffer holds "0x" and sixteen digits, so digits must not go above 16.
void writeHex(TextOut& out, std::uint64_t value, int digits) {
    char text[18] = {'0', 'x'};
    for (int i = 0; i < digits; ++i) {
        text[2 + i] = hexDigits[(value >> (4 * (digits - 1 - i))) & 0xF];
    }
    out.put(std::string_view(text, static_cast<std::size_t>(2 + digits)));
}

// Drops the upper half of the slot without a check; callers that must not lose those bits ask
// slotFits first, as writeArgument does.
std::uint32_t low32(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot);
}

// The front token, up to the next space or the end.
std::string_view frontToken(std::string_view in) {
    return in.substr(0, in.find(' '));
}

// "0x" and exactly `digits` hex digits as the whole front token.
std::optional<std::uint64_t> readHexToken(std::string_view& in, std::size_t digits) {
    const std::string_view token = frontToken(in);
    // The length is checked against the whole token, so a shorter or longer number fails here
    // instead of being read in part. The input moves on only once the digits have been read too.
    if (token.size() != 2 + digits || !token.starts_with("0x")) {
        return std::nullopt;
    }
    const auto value = quoting::upperHexValue(token.substr(2));
    if (value) {
        in.remove_prefix(token.size());
    }
    return value;
}

// A number as to_chars writes it: the shortest text that reads back as the same value.
template <typename T>
void writeNumber(TextOut& out, T value) {
    // Room for the longest text of the types used here: a 64-bit number has at most 20 digits, so
    // to_chars does not run out of space and its error code is not looked at. It writes no closing
    // zero, so the length comes from the end pointer.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.put(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// One value of a form that a single token holds (not a text, not a position).
void writeValue(TextOut& out, ValueForm form, std::uint64_t value) {
    switch (form) {
        case ValueForm::signed32:
            // The low half is taken as signed, so a slot of 0xFFFFFFFF is written as -1.
            writeNumber(out, static_cast<std::int32_t>(low32(value)));
            return;
        case ValueForm::hash32:
            writeHex(out, low32(value), 8);
            return;
        case ValueForm::flag:
            out.put(value == 1 ? '1' : '0');
            return;
        case ValueForm::unsigned32:
            writeNumber(out, low32(value));
            return;
        case ValueForm::real:  // the shortest text that reads back as its bits; a NaN as its bits
            // to_chars would not keep a NaN's payload bits, so a NaN goes out as "nan:" and its
            // eight hex digits, which readReal turns back into the same bits.
            if (std::isnan(std::bit_cast<float>(low32(value)))) {
                out.put("nan:");
                writeHex(out, low32(value), 8);
            } else {
                writeNumber(out, std::bit_cast<float>(low32(value)));
            }
            return;
        case ValueForm::buffer:
            out.put('&');
            writeNumber(out, value);
            return;
        case ValueForm::none:
            return;
        default:
            writeHex(out, value, 16);  // a raw slot, and anything that no argument has
            return;
    }
}

// A decimal token of T's range from the front of `in`; a sign only where T has one, never '+'.
template <typename T>
std::optional<T> readDecimalToken(std::string_view& in) {
    const std::string_view token = frontToken(in);
    T value = 0;
    if (token.empty() || token.starts_with('+')) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The number must fill the token: "12a" stops before its end and fails, as does a value
    // outside T, such as 4294967296 for a 32-bit unsigned type. On failure the input stays where
    // it was.
    if (error != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    in.remove_prefix(token.size());
    return value;
}

// A real as writeValue writes it.
std::optional<float> readReal(std::string_view& in) {
    const std::string_view token = frontToken(in);
    float value = 0;
    if (token == "inf" || token == "-inf") {
        value = std::numeric_limits<float>::infinity();
        value = token == "inf" ? value : -value;
    } else if (token.starts_with("nan:")) {
        std::string_view bits = token.substr(4);  // the token's rest: no space in it
        const auto raw = readHexToken(bits, 8);
        if (!raw) {
            return std::nullopt;
        }
        value = std::bit_cast<float>(static_cast<std::uint32_t>(*raw));
        // Bits that are no NaN are refused: 0x3F800000 is 1.0 and has to be written as a plain
        // number, so a value is not accepted under a second spelling.
        if (!std::isnan(value)) {
            return std::nullopt;
        }
    } else {
        // Only what to_chars writes: no sign but '-', no hex, no inf or nan spelt otherwise.
        if (token.find_first_not_of("0123456789.e+-") != std::string_view::npos) {
            return std::nullopt;
        }
        // Moves the input on by itself, so this branch returns at once; the infinities and NaNs
        // share the step after the branches.
        return readDecimalToken<float>(in);
    }
    in.remove_prefix(token.size());
    return value;
}

// Past the single space before the next part of a line, where something follows it.
bool takeSeparator(std::string_view& in) {
    // A lone space at the end of a line is refused, since nothing follows it. Only one space is
    // taken, so after a double space the next reader meets an empty token and fails.
    if (!in.starts_with(' ') || in.size() == 1) {
        return false;
    }
    in.remove_prefix(1);
    return true;
}

// One value of a form that a single token holds, as writeValue writes it.
std::optional<std::uint64_t> readValue(std::string_view& in, ValueForm form) {
    const auto widened = [](auto value) -> std::optional<std::uint64_t> {
        // The value's 32 bits are kept and the upper half of the slot is zero: -1 becomes
        // 0x00000000FFFFFFFF, not a sign-extended slot, and 1.0 becomes 0x3F800000.
        return value ? std::optional(std::bit_cast<std::uint32_t>(*value)) : std::nullopt;
    };
    switch (form) {
        case ValueForm::signed32:
            return widened(readDecimalToken<std::int32_t>(in));
        case ValueForm::hash32:
            return readHexToken(in, 8);
        case ValueForm::flag: {
            const std::string_view token = frontToken(in);
            if (token != "0" && token != "1") {
                return std::nullopt;
            }
            in.remove_prefix(1);
            return token == "1" ? 1 : 0;
        }
        case ValueForm::unsigned32:
            return readDecimalToken<std::uint32_t>(in);
        case ValueForm::real:
            return widened(readReal(in));
        case ValueForm::raw64:
            return readHexToken(in, 16);
        case ValueForm::buffer: {
            // Works on a copy, so the '&' is not used up when the number after it is bad.
            std::string_view rest = in;
            if (!rest.starts_with('&')) {
                return std::nullopt;
            }
            rest.remove_prefix(1);
            const auto number = readDecimalToken<std::uint64_t>(rest);
            // Buffer numbers run from 1 to 64: "&1" and "&64" are read, "&0" and "&65" are
            // refused.
            if (!number || *number == 0 || *number > 64) {
                return std::nullopt;
            }
            in = rest;
            return number;
        }
        default:
            return std::nullopt;  // no single token holds it
    }
}

}  // namespace

void TextOut::put(std::string_view text) {
    // Counted before the room is checked, so needed_ is the size of the full text even when it did
    // not fit.
    needed_ += text.size();
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (text.empty()) {
        return;
    }
    const auto room = static_cast<std::size_t>(end_ - at_);
    // A piece goes in whole or not at all: with 4 bytes left, a piece of 6 leaves the position as
    // it is. A shorter piece can still be added afterwards, so overflowed_, not the position,
    // tells that the text is incomplete.
    if (text.size() > room) {
        overflowed_ = true;
        return;
    }
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
}

void writeDecimal(TextOut& out, std::uint64_t value) {
    writeNumber(out, value);
}

void writeRaw(TextOut& out, std::uint64_t value) {
    writeHex(out, value, 16);
}

void writeQuoted(TextOut& out, std::string_view bytes) {
    out.put('"');
    for (const char c : bytes) {
        out.put(quoting::speltByte(c, quoting::Spelling::recording).view());
    }
    out.put('"');
}

// A text argument is recorded by its bytes and its slot is dropped; readArgument gives such a slot
// back as 0. Another slot that its form cannot hold is written raw, all 64 bits, so nothing of it
// is lost.
void writeArgument(TextOut& out, ValueForm form, std::uint64_t slot, std::string_view text) {
    if (form == ValueForm::text) {
        writeQuoted(out, text);
    } else {
        writeValue(out, slotFits(form, slot) ? form : ValueForm::raw64, slot);
    }
}

// Only a position uses all the slots of the answer, each as a real with a space between; other
// forms take the first slot and leave the rest unwritten.
void writeAnswer(TextOut& out, ValueForm form, const AnswerSlots& answer) {
    if (form != ValueForm::position) {
        writeValue(out, form, answer[0]);
        return;
    }
    for (std::size_t i = 0; i < answer.size(); ++i) {
        out.put(i > 0 ? " " : "");
        writeValue(out, ValueForm::real, answer[i]);
    }
}

void writeCallTail(TextOut& out, std::span<const NativeKind> params, NativeKind result,
                   std::span<const std::uint64_t> slots, std::span<const std::string_view> strings,
                   const AnswerSlots& answer) {
    // Here strings holds one entry for each text argument, not one for each slot: with a number, a
    // text, a number and a text, the last slot takes strings[1]. A text without an entry is
    // written as empty quotes.
    std::size_t nextString = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) {
            out.put(' ');
        }
        const ValueForm form = argumentForm(kindOfSlot(params, i));
        const bool string = form == ValueForm::text && nextString < strings.size();
        writeArgument(out, form, slots[i], string ? strings[nextString++] : std::string_view());
    }
    if (hasAnswer(result)) {
        // The caller has already put what separates the tail from the name, so without arguments
        // the tail starts at the equals sign itself.
        out.put(slots.empty() ? "= " : " = ");
        writeAnswer(out, answerForm(result), answer);
    }
}

void writeCallTail(TextOut& out, const NativeCall& call) {
    const NativeInfo* native = call.info();
    const std::vector<std::uint64_t> slots = recordedSlots(call);
    std::vector<std::string_view> strings;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (argumentForm(kindOfSlot(paramsOf(native), i)) == ValueForm::text) {
            // call.strings is indexed by slot, while the other overload wants the texts alone, so
            // {"", "A"} for a number and a text becomes {"A"}. A missing string still adds an
            // empty view, which keeps later texts in step. The views point into call, which
            // outlives them.
            strings.emplace_back(i < call.strings.size() ? std::string_view(call.strings[i])
                                                         : std::string_view());
        }
    }
    writeCallTail(out, paramsOf(native), resultOf(native), slots, strings, call.answer);
}

// --- Reading -----------------------------------------------------------------------------

std::optional<std::uint64_t> readDecimal(std::string_view& in) {
    return readDecimalToken<std::uint64_t>(in);
}

std::optional<std::uint64_t> readRaw(std::string_view& in) {
    return readHexToken(in, 16);
}

std::optional<std::string> readQuoted(std::string_view& in) {
    if (!in.starts_with('"')) {
        return std::nullopt;
    }
    // Must use the same spelling as writeQuoted, or bytes would not read back as they were
    // written.
    quoting::QuotedTextRead read = quoting::readQuotedText(in, 0, quoting::Spelling::recording);
    if (read.fault != quoting::QuotedTextRead::Fault::none) {
        return std::nullopt;
    }
    in.remove_prefix(read.end);
    // The text is a member of a local, which a plain return would copy; hence the move.
    return std::move(read.text);
}

bool readArgument(std::string_view& in, ValueForm form, std::uint64_t& slot, std::string& text) {
    if (form == ValueForm::text) {
        auto quoted = readQuoted(in);
        if (quoted) {
            slot = 0;
            text = std::move(*quoted);
        }
        return quoted.has_value();
    }
    if (form == ValueForm::unsigned32 || form == ValueForm::position || form == ValueForm::none) {
        return false;  // no argument has it
    }
    // Reads from a copy, so that a failure leaves the input and the slot as they were.
    std::string_view rest = in;
    std::optional<std::uint64_t> value;
    // Eighteen characters are "0x" and sixteen digits. The other forms' own spellings are shorter
    // (a hash takes 10, a NaN 14), so the length alone marks a raw slot.
    if (form != ValueForm::raw64 && frontToken(in).size() == 18) {
        value = readRaw(rest);  // a slot its form cannot hold is written raw (see writeArgument)
        // A raw slot that its form could have held is refused, because writeArgument would have
        // written it in that form.
        if (value && slotFits(form, *value)) {
            value.reset();
        }
    } else {
        value = readValue(rest, form);
    }
    if (!value) {
        return false;
    }
    slot = *value;
    in = rest;
    return true;
}

std::optional<AnswerSlots> readAnswer(std::string_view& in, ValueForm form) {
    AnswerSlots answer{};
    std::string_view rest = in;
    // Slots that are not read stay zero, so an answer of a single value fills only the first one.
    const std::size_t values = form == ValueForm::position ? answer.size() : 1;
    for (std::size_t i = 0; i < values; ++i) {
        if (i > 0 && !rest.starts_with(' ')) {
            return std::nullopt;
        }
        rest.remove_prefix(i > 0 ? 1 : 0);
        const auto value = readValue(rest, form == ValueForm::position ? ValueForm::real : form);
        if (!value || form == ValueForm::flag || form == ValueForm::buffer) {
            return std::nullopt;  // no answer has those
        }
        answer[i] = *value;
    }
    in = rest;
    return answer;
}

std::optional<NativeCall> readCallTail(const NativeInfo& native, std::string_view tail) {
    NativeCall call{native.hash, {}, {}, {}, true};
    std::string_view in = tail;
    // The arguments end at the equals sign. One inside a text does not stop the loop, as a text is
    // read whole from its opening quote. For "1 = 5" the loop reads 1, steps past the space and
    // stops, leaving "= 5" for the answer.
    while (!in.empty() && in != "=" && !in.starts_with("= ")) {
        // Both lists grow together, so a string has the index of its argument and stays empty
        // where the argument is no text; writeCallTail relies on this when it is given a
        // NativeCall.
        call.args.emplace_back();
        call.strings.emplace_back();
        const ValueForm form = argumentForm(kindOfSlot(native.params, call.args.size() - 1));
        if (!readArgument(in, form, call.args.back(), call.strings.back())) {
            return std::nullopt;
        }
        if (in.empty()) {
            break;
        }
        if (!takeSeparator(in)) {
            return std::nullopt;
        }
    }
    if (!hasAnswer(native.result)) {
        // A call without an answer must end with its last argument; an equals sign left over makes
        // the line invalid.
        return in.empty() ? std::optional(std::move(call)) : std::nullopt;
    }
    if (!in.starts_with("= ")) {
        return std::nullopt;
    }
    in.remove_prefix(2);
    const auto answer = readAnswer(in, answerForm(native.result));
    // Whatever is left after the answer, even a single space, makes the whole line invalid.
    if (!answer || !in.empty()) {
        return std::nullopt;
    }
    call.answer = *answer;
    return call;
}

std::optional<NativeCall> readCallLine(std::string_view line) {
    const std::string_view name = frontToken(line);
    const NativeInfo* native = findNativeInfo(name);
    if (native == nullptr) {
        return std::nullopt;
    }
    std::string_view tail = line.substr(name.size());
    // The name ends at a space or at the end of the line, so this fails only for a name followed
    // by one space and nothing else. A bare name goes on with an empty tail, which suits a call
    // with neither arguments nor answer.
    if (!tail.empty() && !takeSeparator(tail)) {
        return std::nullopt;
    }
    return readCallTail(*native, tail);
}

}  // namespace offhand::recording
