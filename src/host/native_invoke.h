// The one way of calling a game native: argument slots, the call, and result reading.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>

#include "src/host/game_types.h"
#include "src/host/host_api.h"

namespace offhand {

// A parameter that takes exactly T: no int for a bool, no double for a float.
template <class T>
struct Exactly {
    T value;
    template <class U>
    requires std::same_as<U, T>
    constexpr Exactly(U v) : value(v) {}
};

// Argument slots. 32-bit values are zero-extended, never sign-extended.
constexpr std::uint64_t argSlot(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}
constexpr std::uint64_t argSlot(Entity value) {
    return argSlot(static_cast<std::int32_t>(value));
}
constexpr std::uint64_t argSlot(Hash value) {
    return static_cast<std::uint32_t>(value);
}
constexpr std::uint64_t argSlot(HoldPrompt value) {
    return argSlot(static_cast<std::int32_t>(value));
}
constexpr std::uint64_t argSlot(PromptGroup value) {
    return argSlot(static_cast<std::int32_t>(value));
}
constexpr std::uint64_t argSlot(bool value) {
    return value ? 1 : 0;
}
constexpr std::uint64_t argSlot(float value) {
    return std::bit_cast<std::uint32_t>(value);
}
constexpr std::uint64_t argSlot(GameText value) {
    return static_cast<std::uint64_t>(value);
}
inline std::uint64_t argSlot(const char* text) {
    return reinterpret_cast<std::uintptr_t>(text);
}
inline std::uint64_t argSlot(std::uint64_t* buffer) {
    return reinterpret_cast<std::uintptr_t>(buffer);
}
template <class T>
constexpr std::uint64_t argSlot(Exactly<T> value) {
    return argSlot(value.value);
}

// Runs one native. Every slot is worked out by the caller before the first host call;
// the result buffer stays readable only until the next host call.
template <std::same_as<std::uint64_t>... Slots>
inline const UINT64* invokeNative(std::uint64_t hash, Slots... slots) {
    nativeInit(hash);
    (nativePush64(slots), ...);
    return nativeCall();
}

// Result reading: 32-bit kinds from the first four bytes only, positions from 0, 8 and 16.
inline std::uint32_t resultUint32(const UINT64* result) {
    std::uint32_t value;
    std::memcpy(&value, result, sizeof value);
    return value;
}
inline std::int32_t resultInt32(const UINT64* result) {
    return static_cast<std::int32_t>(resultUint32(result));
}
inline bool resultBool(const UINT64* result) {
    return resultUint32(result) != 0;
}
inline float resultFloat(const UINT64* result) {
    return std::bit_cast<float>(resultUint32(result));
}
inline std::uint64_t resultUint64(const UINT64* result) {
    return result[0];
}
inline Position resultPosition(const UINT64* result) {
    return {resultFloat(result), resultFloat(result + 1), resultFloat(result + 2)};
}

}  // namespace offhand
