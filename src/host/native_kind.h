// What each kind of a native's argument or result means, in one place: the C++ type that a
// wrapper passes or returns for it, the form in which its slot is written in a recording and
// shown in a trace, which bytes of the result buffer the plug-in reads for it, and what fills
// the bytes it does not read. Everything else asks here; the catalogue lists each native's
// kinds, and the wrappers are held to them when they compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "src/host/game_types.h"

namespace offhand {

// How a native's argument slot or result is to be read (see native_invoke.h for the encoding).
enum class NativeKind {
    entity,
    hash,
    prompt,
    group,
    integer,
    boolean,
    real,
    string,
    buffer,
    rawSlot,  // a 64-bit value handed back as it came (a game text); also any slot past the known
    position,
    none,
};

// The forms that the kinds share, in a recording and in a trace: what a value looks like.
enum class ValueForm {
    signed32,    // the low 32 bits as a signed decimal
    hash32,      // the low 32 bits in hex, 0x and eight digits
    flag,        // an argument of 0 or 1
    unsigned32,  // the low 32 bits as an unsigned decimal (a boolean answer as read)
    real,        // the low 32 bits as a float
    raw64,       // all 64 bits in hex, 0x and sixteen digits
    text,        // the zero-terminated text that the slot points to
    buffer,      // the caller's buffer, by its number in the call (see native_call.h)
    position,    // three floats, the low 32 bits of slots 0, 1 and 2
    none,        // nothing: no argument has it, no answer is read
};

struct KindMeaning {
    ValueForm argument;  // as an argument slot
    ValueForm answer;    // as a result
};

constexpr KindMeaning meaningOf(NativeKind kind) {
    using K = NativeKind;
    using F = ValueForm;
    switch (kind) {
        case K::entity:
        case K::prompt:
        case K::group:
        case K::integer:
            return {F::signed32, F::signed32};
        case K::hash:
            return {F::hash32, F::hash32};
        case K::boolean:
            return {F::flag, F::unsigned32};
        case K::real:
            return {F::real, F::real};
        case K::string:
            return {F::text, F::none};
        case K::buffer:
            return {F::buffer, F::none};
        case K::rawSlot:
            return {F::raw64, F::raw64};
        case K::position:
            return {F::none, F::position};
        case K::none:
            break;
    }
    return {F::none, F::none};
}

constexpr ValueForm argumentForm(NativeKind kind) {
    return meaningOf(kind).argument;
}
constexpr ValueForm answerForm(NativeKind kind) {
    return meaningOf(kind).answer;
}
constexpr bool hasAnswer(NativeKind result) {
    return answerForm(result) != ValueForm::none;
}
// A slot past a native's known parameters, or of a native that the catalogue does not have,
// is kept and shown whole.
constexpr NativeKind kindOfSlot(std::span<const NativeKind> params, std::size_t slot) {
    return slot < params.size() ? params[slot] : NativeKind::rawSlot;
}
constexpr NativeKind unknownResult = NativeKind::rawSlot;

// Whether an argument slot holds a value of its form: 32-bit values zero-extended, a flag 0 or
// 1. A slot that does not is written and shown raw, all 64 bits.
constexpr bool slotFits(ValueForm form, std::uint64_t slot) {
    switch (form) {
        case ValueForm::flag:
            return slot <= 1;
        case ValueForm::raw64:
        case ValueForm::text:
        case ValueForm::buffer:
            return true;
        default:
            return (slot >> 32) == 0;
    }
}

// The result as the plug-in reads it, in the result buffer's layout, zero where it reads nothing:
// a 32-bit value in the low four bytes of slot 0, a raw slot whole, a position's floats in the
// low four bytes of slots 0, 1 and 2.
using AnswerSlots = std::array<std::uint64_t, 3>;

inline AnswerSlots answerAsRead(ValueForm form, const void* result) {
    const auto* bytes = static_cast<const unsigned char*>(result);
    AnswerSlots answer{};
    const auto low32 = [&](std::size_t slot) {
        std::uint32_t value;
        std::memcpy(&value, bytes + 8 * slot, sizeof value);
        answer[slot] = value;
    };
    switch (form) {
        case ValueForm::none:
            break;
        case ValueForm::raw64:
            std::memcpy(answer.data(), bytes, sizeof answer[0]);
            break;
        case ValueForm::position:
            low32(0);
            low32(1);
            low32(2);
            break;
        default:
            low32(0);
            break;
    }
    return answer;
}

// The answer as a result buffer that the game double hands out: every byte that the plug-in
// does not read carries `unused`, so that a reader that takes eight bytes for four sees it.
constexpr AnswerSlots withUnreadBytes(ValueForm form, const AnswerSlots& answer,
                                      std::uint64_t unused) {
    const auto low32 = [&](std::uint64_t slot) {
        return (unused & 0xFFFFFFFF00000000) | (slot & 0xFFFFFFFF);
    };
    switch (form) {
        case ValueForm::none:
            return {unused, unused, unused};
        case ValueForm::raw64:
            return {answer[0], unused, unused};
        case ValueForm::position:
            return {low32(answer[0]), low32(answer[1]), low32(answer[2])};
        default:
            return {low32(answer[0]), unused, unused};
    }
}

// --- The wrappers' C++ types ------------------------------------------------------------

template <class T>
struct Exactly;

// The kind that a wrapper's argument of type T passes, or its result of type T reads; `none`
// for a type that no kind has.
template <class T>
inline constexpr NativeKind kindOfType = NativeKind::none;
template <>
inline constexpr NativeKind kindOfType<Entity> = NativeKind::entity;
template <>
inline constexpr NativeKind kindOfType<Hash> = NativeKind::hash;
template <>
inline constexpr NativeKind kindOfType<HoldPrompt> = NativeKind::prompt;
template <>
inline constexpr NativeKind kindOfType<PromptGroup> = NativeKind::group;
template <>
inline constexpr NativeKind kindOfType<Exactly<std::int32_t>> = NativeKind::integer;
template <>
inline constexpr NativeKind kindOfType<std::int32_t> = NativeKind::integer;  // a result
template <>
inline constexpr NativeKind kindOfType<Exactly<bool>> = NativeKind::boolean;
template <>
inline constexpr NativeKind kindOfType<bool> = NativeKind::boolean;  // a result
template <>
inline constexpr NativeKind kindOfType<Exactly<float>> = NativeKind::real;
template <>
inline constexpr NativeKind kindOfType<float> = NativeKind::real;  // a result
template <>
inline constexpr NativeKind kindOfType<const char*> = NativeKind::string;
template <>
inline constexpr NativeKind kindOfType<std::uint64_t*> = NativeKind::buffer;
template <>
inline constexpr NativeKind kindOfType<GameText> = NativeKind::rawSlot;
template <>
inline constexpr NativeKind kindOfType<Position> = NativeKind::position;  // a result

// Whether a wrapper that passes Args and returns R calls a native of these kinds.
template <class R, class... Args>
constexpr bool kindsAgree(std::span<const NativeKind> params, NativeKind result) {
    constexpr std::array<NativeKind, sizeof...(Args)> passed{kindOfType<Args>...};
    if (params.size() != passed.size() || result != kindOfType<R>) {
        return false;
    }
    for (std::size_t i = 0; i < passed.size(); ++i) {
        if (params[i] != passed[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace offhand
