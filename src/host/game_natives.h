// The game natives that the plug-in calls: one typed wrapper per native, each naming
// its hash and passing its arguments, in the native's order, to invokeNative.
#pragma once

#include <cstdint>

#include "host/native_invoke.h"

namespace offhand {

using Int = Exactly<std::int32_t>;
using Bool = Exactly<bool>;
using Float = Exactly<float>;

// Sampling the player and the horse.
inline Hash hashOfName(const char* name) {
    return Hash{resultUint32(invokeNative(0xFD340785ADF8CFB7, argSlot(name)))};
}
inline Entity playerPed() {
    return Entity{resultInt32(invokeNative(0x096275889B8E0EE0))};
}
inline Entity playerHorse(Int player) {
    return Entity{resultInt32(invokeNative(0xB48050D326E9A2F3, argSlot(player)))};
}
inline Position entityCoords(Entity entity, Int alive, Int realCoords) {
    return resultPosition(
        invokeNative(0xA86D5F069399F44D, argSlot(entity), argSlot(alive), argSlot(realCoords)));
}
inline float distanceBetweenCoords(Float x1, Float y1, Float z1, Float x2, Float y2, Float z2,
                                   Int useZ) {
    return resultFloat(invokeNative(0x0BE7F4E3CDBAFB28, argSlot(x1), argSlot(y1), argSlot(z1),
                                    argSlot(x2), argSlot(y2), argSlot(z2), argSlot(useZ)));
}
inline PromptGroup promptGroupOfEntity(Entity entity) {
    return PromptGroup{resultInt32(invokeNative(0xB796970BD125FCE8, argSlot(entity)))};
}
inline bool isWearingCategory(Entity ped, Hash category) {
    return resultBool(invokeNative(0xFB4891BD7578CDC1, argSlot(ped), argSlot(category)));
}
inline bool variationRefreshBlocked() {
    return resultBool(invokeNative(0xDB30BEC7A7A5CBD3));
}
inline std::int32_t componentCount(Entity ped) {
    return resultInt32(invokeNative(0x90403E8107B60E81, argSlot(ped)));
}
inline Hash componentAtIndex(Entity ped, Int index, Int flag, std::uint64_t* scratch1,
                             std::uint64_t* scratch2) {
    return Hash{resultUint32(invokeNative(0x77BA37622E22023B, argSlot(ped), argSlot(index),
                                          argSlot(flag), argSlot(scratch1), argSlot(scratch2)))};
}

// Prompts.
inline HoldPrompt promptRegisterBegin() {
    return HoldPrompt{resultInt32(invokeNative(0x04F97DE45A519419))};
}
inline void promptSetControlAction(HoldPrompt prompt, Hash control) {
    invokeNative(0xB5352B7494A08258, argSlot(prompt), argSlot(control));
}
inline GameText createVarString(Int flags, const char* format, const char* text) {
    return GameText{resultUint64(
        invokeNative(0xFA925AC00EB830B9, argSlot(flags), argSlot(format), argSlot(text)))};
}
inline void promptSetText(HoldPrompt prompt, GameText text) {
    invokeNative(0x5DD02A8318420DD7, argSlot(prompt), argSlot(text));
}
inline void promptSetStandardMode(HoldPrompt prompt, Int mode) {
    invokeNative(0xCC6656799977741B, argSlot(prompt), argSlot(mode));
}
inline void promptRegisterEnd(HoldPrompt prompt) {
    invokeNative(0xF7AA2696A22AD8B9, argSlot(prompt));
}
inline void promptSetPriority(HoldPrompt prompt, Int priority) {
    invokeNative(0xCA24F528D0D16289, argSlot(prompt), argSlot(priority));
}
inline void promptSetGroup(HoldPrompt prompt, PromptGroup group, Int tab) {
    invokeNative(0x2F11D3A254169EA4, argSlot(prompt), argSlot(group), argSlot(tab));
}
inline void promptSetEnabled(HoldPrompt prompt, Bool enabled) {
    invokeNative(0x8A0FB4D03A630D21, argSlot(prompt), argSlot(enabled));
}
inline void promptSetVisible(HoldPrompt prompt, Bool visible) {
    invokeNative(0x71215ACCFDE075EE, argSlot(prompt), argSlot(visible));
}
inline bool promptHoldCompleted(HoldPrompt prompt, Int unused) {
    return resultBool(invokeNative(0xC92AC953F0A982AE, argSlot(prompt), argSlot(unused)));
}

// Animation and outfit.
inline bool animDictExists(const char* dictionary) {
    return resultBool(invokeNative(0x537F44CB0D7F150D, argSlot(dictionary)));
}
inline void requestAnimDict(const char* dictionary) {
    invokeNative(0xA862A2AD321F94B4, argSlot(dictionary));
}
inline void playAnim(Entity ped, const char* dictionary, const char* clip, Float blendIn,
                     Float blendOut, Int duration, Int flags, Float playbackRate, Int p9, Int p10,
                     Int p11, Int p12, Int p13) {
    invokeNative(0xEA47FE3719165B94, argSlot(ped), argSlot(dictionary), argSlot(clip),
                 argSlot(blendIn), argSlot(blendOut), argSlot(duration), argSlot(flags),
                 argSlot(playbackRate), argSlot(p9), argSlot(p10), argSlot(p11), argSlot(p12),
                 argSlot(p13));
}
inline void removeOutfitItem(Entity ped, Hash component, Int p3, Int p4) {
    invokeNative(0x0D7FFA1B2F69ED82, argSlot(ped), argSlot(component), argSlot(p3), argSlot(p4));
}
inline void afterItemRemoved(Entity ped, Int p2) {
    invokeNative(0xE9BD19F8121ADE3E, argSlot(ped), argSlot(p2));
}
inline void applyOutfitItem(Entity ped, Hash component, Int p3, Int p4, Int p5) {
    invokeNative(0xD3A7B003ED343FD9, argSlot(ped), argSlot(component), argSlot(p3), argSlot(p4),
                 argSlot(p5));
}
inline void stripCategory(Entity ped, Hash category, Int p3, Int p4) {
    invokeNative(0xDF631E4BCE1B1FC4, argSlot(ped), argSlot(category), argSlot(p3), argSlot(p4));
}
inline void setUnlocked(Hash unlock, Bool on) {
    invokeNative(0x1B7C5ADA8A6910A0, argSlot(unlock), argSlot(on));
}
inline void updatePedVariation(Entity ped, Int p2, Int p3, Int p4, Int p5, Int p6) {
    invokeNative(0xCC8CA3E88256E58F, argSlot(ped), argSlot(p2), argSlot(p3), argSlot(p4),
                 argSlot(p5), argSlot(p6));
}
inline void finishOutfitChange(Entity ped) {
    invokeNative(0x744B9EF44779D9AB, argSlot(ped));
}

}  // namespace offhand
