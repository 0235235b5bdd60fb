// One native call as the tools hold it: the recorder's writer and the recording's reader, the
// replay, and the game double's trace. Its buffers are numbered here and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "src/host/native_catalogue.h"
#include "src/host/native_kind.h"

namespace offhand {

struct NativeCall {
    std::uint64_t hash = 0;
    std::vector<std::uint64_t> args;   // as pushed, or as a recording holds them (readBack)
    std::vector<std::string> strings;  // one per slot: the text behind a string, else empty
    AnswerSlots answer{};              // the result as the plug-in reads it (native_kind.h)
    bool readBack = false;  // from a recording: strings' slots 0, buffers' their numbers as read

    // Null for a native that the catalogue does not have.
    const NativeInfo* info() const { return findNativeInfo(hash); }

    friend bool operator==(const NativeCall&, const NativeCall&) = default;
};

constexpr std::span<const NativeKind> paramsOf(const NativeInfo* native) {
    return native != nullptr ? native->params : std::span<const NativeKind>();
}
constexpr NativeKind resultOf(const NativeInfo* native) {
    return native != nullptr ? native->result : unknownResult;
}

// A slot as a recording holds it: a string's as 0 (its text stands beside it), a buffer's as
// its number, 1, 2, ... by distinct address in the order of first use, the rest as pushed.
// Allocates nothing: the recorder keeps its frames so.
constexpr std::uint64_t recordedSlot(std::span<const NativeKind> params,
                                     std::span<const std::uint64_t> pushed, std::size_t slot,
                                     ValueForm form) {
    if (form == ValueForm::text) {
        return 0;
    }
    if (form != ValueForm::buffer) {
        return pushed[slot];
    }
    // One more than the distinct buffers first used before the first use of this one.
    std::uint64_t number = 1;
    for (std::size_t i = 0; i < slot; ++i) {
        if (argumentForm(kindOfSlot(params, i)) != ValueForm::buffer) {
            continue;
        }
        if (pushed[i] == pushed[slot]) {
            return recordedSlot(params, pushed, i, form);
        }
        bool first = true;
        for (std::size_t j = 0; first && j < i; ++j) {
            first = !(argumentForm(kindOfSlot(params, j)) == ValueForm::buffer &&
                      pushed[j] == pushed[i]);
        }
        number += first ? 1 : 0;
    }
    return number;
}

inline std::vector<std::uint64_t> recordedSlots(const NativeCall& call) {
    if (call.readBack) {
        return call.args;
    }
    std::vector<std::uint64_t> slots(call.args.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::span<const NativeKind> params = paramsOf(call.info());
        slots[i] = recordedSlot(params, call.args, i, argumentForm(kindOfSlot(params, i)));
    }
    return slots;
}

// The same call as a recording holds it: by its recorded slots and its strings' texts.
inline bool sameRecordedCall(const NativeCall& a, const NativeCall& b) {
    return a.hash == b.hash && a.strings == b.strings && recordedSlots(a) == recordedSlots(b);
}

// The text behind each string slot where it points, one per slot (empty for the others).
inline std::vector<std::string> stringsOf(std::uint64_t hash,
                                          std::span<const std::uint64_t> pushed) {
    std::vector<std::string> strings(pushed.size());
    const std::span<const NativeKind> params = paramsOf(findNativeInfo(hash));
    for (std::size_t i = 0; i < pushed.size(); ++i) {
        if (argumentForm(kindOfSlot(params, i)) == ValueForm::text && pushed[i] != 0) {
            strings[i] = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(pushed[i]));
        }
    }
    return strings;
}

// The answer as the plug-in reads it from the result buffer of a call of `hash`.
inline AnswerSlots answerOf(std::uint64_t hash, const void* result) {
    return answerAsRead(answerForm(resultOf(findNativeInfo(hash))), result);
}

// A call as the plug-in made it: the slots it pushed, their texts, and the answer as read from
// the result buffer.
inline NativeCall nativeCallOf(std::uint64_t hash, std::span<const std::uint64_t> pushed,
                               const void* result) {
    return {hash,
            {pushed.begin(), pushed.end()},
            stringsOf(hash, pushed),
            answerOf(hash, result),
            false};
}

}  // namespace offhand
