// The game natives that the plug-in calls: one typed wrapper per native, each passing its
// arguments, in the native's order, through invokeNative to the native that the catalogue names.
// The wrappers' types are held to the catalogue's kinds: one that disagrees does not build.
#pragma once

#include <cstdint>
#include <type_traits>

#include "src/host/native_catalogue.h"
#include "src/host/native_invoke.h"

namespace offhand {

using Int = Exactly<std::int32_t>;
using Bool = Exactly<bool>;
using Float = Exactly<float>;

// The result read as the type the wrapper returns.
template <class R>
R readResult(const UINT64* result) {
    // The branch is picked at compile time, so a type with no branch of its own ends in the last
    // one and must be constructible from a signed 32-bit number. Hash stands ahead of it because
    // it is read unsigned: 0xA5A5989B would be negative as a signed value.
    if constexpr (std::is_same_v<R, Hash>) {
        return Hash{resultUint32(result)};
    } else if constexpr (std::is_same_v<R, GameText>) {
        // All 64 bits are kept; read through the last branch, the upper half would be lost.
        return GameText{resultUint64(result)};
    } else if constexpr (std::is_same_v<R, bool>) {
        return resultBool(result);
    } else if constexpr (std::is_same_v<R, float>) {
        return resultFloat(result);
    } else if constexpr (std::is_same_v<R, Position>) {
        return resultPosition(result);
    } else {
        return R{resultInt32(result)};  // a handle, an id, a count
    }
}

// One call of `Native` with the wrapper's arguments; a result of R, read at once.
template <const NativeInfo& Native, class R = void, class... Args>
inline R callNative(Args... args) {
    // Args are deduced from what the wrapper passes on, so the check covers the wrapper's own
    // parameter types. It cannot tell two neighbours of the same type apart: swapped, they still
    // build.
    static_assert(kindsAgree<R, Args...>(Native.params, Native.result),
                  "the wrapper's argument or result types disagree with the catalogue's kinds");
    const UINT64* result = invokeNative(Native.hash, argSlot(args)...);
    // R is void unless a wrapper names it, and then the returned pointer is left unread.
    if constexpr (!std::is_void_v<R>) {
        return readResult<R>(result);
    }
}

// Sampling the player and the horse.
inline Hash hashOfName(const char* name) {
    // Nothing is cached, so each use is a native call: a worn component outside the off-hand set
    // costs the scan twelve of them, one per name.
    return callNative<natives::hashOfName, Hash>(name);
}
inline Entity playerPed() {
    return callNative<natives::playerPed, Entity>();
}
inline Entity playerHorse(Int player) {
    return callNative<natives::playerHorse, Entity>(player);
}
inline Position entityCoords(Entity entity, Int alive, Int realCoords) {
    return callNative<natives::entityCoords, Position>(entity, alive, realCoords);
}
inline float distanceBetweenCoords(Float x1, Float y1, Float z1, Float x2, Float y2, Float z2,
                                   Int useZ) {
    return callNative<natives::distanceBetweenCoords, float>(x1, y1, z1, x2, y2, z2, useZ);
}
inline PromptGroup promptGroupOfEntity(Entity entity) {
    return callNative<natives::promptGroupOfEntity, PromptGroup>(entity);
}
inline bool isWearingCategory(Entity ped, Hash category) {
    return callNative<natives::isWearingCategory, bool>(ped, category);
}
inline bool variationRefreshBlocked() {
    return callNative<natives::variationRefreshBlocked, bool>();
}
// The scan's upper bound: at zero or below its loop does not run, and the caller's component stays
// as it was.
inline std::int32_t componentCount(Entity ped) {
    return callNative<natives::componentCount, std::int32_t>(ped);
}
// Both pointers go to the game as they are, so the caller must own enough room for what is written
// there. The scan passes one buffer of 16 * 8 = 128 bytes for both.
inline Hash componentAtIndex(Entity ped, Int index, Int flag, std::uint64_t* scratch1,
                             std::uint64_t* scratch2) {
    return callNative<natives::componentAtIndex, Hash>(ped, index, flag, scratch1, scratch2);
}

// Prompts.
inline HoldPrompt promptRegisterBegin() {
    return callNative<natives::promptRegisterBegin, HoldPrompt>();
}
inline void promptSetControlAction(HoldPrompt prompt, Hash control) {
    callNative<natives::promptSetControlAction>(prompt, control);
}
inline GameText createVarString(Int flags, const char* format, const char* text) {
    return callNative<natives::createVarString, GameText>(flags, format, text);
}
inline void promptSetText(HoldPrompt prompt, GameText text) {
    callNative<natives::promptSetText>(prompt, text);
}
inline void promptSetStandardMode(HoldPrompt prompt, Int mode) {
    callNative<natives::promptSetStandardMode>(prompt, mode);
}
inline void promptRegisterEnd(HoldPrompt prompt) {
    callNative<natives::promptRegisterEnd>(prompt);
}
inline void promptSetPriority(HoldPrompt prompt, Int priority) {
    callNative<natives::promptSetPriority>(prompt, priority);
}
// Called again in each frame that offers the prompt, with the group just sampled from the horse,
// so a change of horse is followed.
inline void promptSetGroup(HoldPrompt prompt, PromptGroup group, Int tab) {
    callNative<natives::promptSetGroup>(prompt, group, tab);
}
// Separate from visibility: offering and withdrawing must set both.
inline void promptSetEnabled(HoldPrompt prompt, Bool enabled) {
    callNative<natives::promptSetEnabled>(prompt, enabled);
}
inline void promptSetVisible(HoldPrompt prompt, Bool visible) {
    callNative<natives::promptSetVisible>(prompt, visible);
}
// Asked of both prompts each frame, after they are offered or withdrawn; a true answer starts the
// remove or retrieve sequence in that same frame.
inline bool promptHoldCompleted(HoldPrompt prompt, Int unused) {
    return callNative<natives::promptHoldCompleted, bool>(prompt, unused);
}

// Animation and outfit.
inline bool animDictExists(const char* dictionary) {
    return callNative<natives::animDictExists, bool>(dictionary);
}
inline void requestAnimDict(const char* dictionary) {
    callNative<natives::requestAnimDict>(dictionary);
}
inline void playAnim(Entity ped, const char* dictionary, const char* clip, Float blendIn,
                     Float blendOut, Int duration, Int flags, Float playbackRate, Int p9, Int p10,
                     Int p11, Int p12, Int p13) {
    callNative<natives::playAnim>(ped, dictionary, clip, blendIn, blendOut, duration, flags,
                                  playbackRate, p9, p10, p11, p12, p13);
}
// Takes off one component by its hash, whereas stripCategory works on a whole category.
inline void removeOutfitItem(Entity ped, Hash component, Int p3, Int p4) {
    callNative<natives::removeOutfitItem>(ped, component, p3, p4);
}
inline void afterItemRemoved(Entity ped, Int p2) {
    callNative<natives::afterItemRemoved>(ped, p2);
}
inline void applyOutfitItem(Entity ped, Hash component, Int p3, Int p4, Int p5) {
    callNative<natives::applyOutfitItem>(ped, component, p3, p4, p5);
}
inline void stripCategory(Entity ped, Hash category, Int p3, Int p4) {
    callNative<natives::stripCategory>(ped, category, p3, p4);
}
inline void setUnlocked(Hash unlock, Bool on) {
    callNative<natives::setUnlocked>(unlock, on);
}
// The block is not tested here: callers first look at refreshBlocked, sampled at the top of the
// frame.
inline void updatePedVariation(Entity ped, Int p2, Int p3, Int p4, Int p5, Int p6) {
    callNative<natives::updatePedVariation>(ped, p2, p3, p4, p5, p6);
}
// Comes last in the remove, retrieve and keep-removed sequences, after the refresh and, in the
// first two, the save.
inline void finishOutfitChange(Entity ped) {
    callNative<natives::finishOutfitChange>(ped);
}

}  // namespace offhand
