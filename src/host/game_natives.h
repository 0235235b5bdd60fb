// The game natives that the plug-in calls: one typed wrapper per native, each taking its hash
// from the catalogue and passing its arguments, in the native's order, to invokeNative.
#pragma once

#include <cstdint>

#include "src/host/native_catalogue.h"
#include "src/host/native_invoke.h"

namespace offhand {

using Int = Exactly<std::int32_t>;
using Bool = Exactly<bool>;
using Float = Exactly<float>;

// Sampling the player and the horse.
inline Hash hashOfName(const char* name) {
    return Hash{resultUint32(invokeNative(natives::hashOfName.hash, argSlot(name)))};
}
inline Entity playerPed() {
    return Entity{resultInt32(invokeNative(natives::playerPed.hash))};
}
inline Entity playerHorse(Int player) {
    return Entity{resultInt32(invokeNative(natives::playerHorse.hash, argSlot(player)))};
}
inline Position entityCoords(Entity entity, Int alive, Int realCoords) {
    return resultPosition(invokeNative(natives::entityCoords.hash, argSlot(entity), argSlot(alive),
                                       argSlot(realCoords)));
}
inline float distanceBetweenCoords(Float x1, Float y1, Float z1, Float x2, Float y2, Float z2,
                                   Int useZ) {
    return resultFloat(invokeNative(natives::distanceBetweenCoords.hash, argSlot(x1), argSlot(y1),
                                    argSlot(z1), argSlot(x2), argSlot(y2), argSlot(z2),
                                    argSlot(useZ)));
}
inline PromptGroup promptGroupOfEntity(Entity entity) {
    return PromptGroup{
        resultInt32(invokeNative(natives::promptGroupOfEntity.hash, argSlot(entity)))};
}
inline bool isWearingCategory(Entity ped, Hash category) {
    return resultBool(
        invokeNative(natives::isWearingCategory.hash, argSlot(ped), argSlot(category)));
}
inline bool variationRefreshBlocked() {
    return resultBool(invokeNative(natives::variationRefreshBlocked.hash));
}
inline std::int32_t componentCount(Entity ped) {
    return resultInt32(invokeNative(natives::componentCount.hash, argSlot(ped)));
}
inline Hash componentAtIndex(Entity ped, Int index, Int flag, std::uint64_t* scratch1,
                             std::uint64_t* scratch2) {
    return Hash{
        resultUint32(invokeNative(natives::componentAtIndex.hash, argSlot(ped), argSlot(index),
                                  argSlot(flag), argSlot(scratch1), argSlot(scratch2)))};
}

// Prompts.
inline HoldPrompt promptRegisterBegin() {
    return HoldPrompt{resultInt32(invokeNative(natives::promptRegisterBegin.hash))};
}
inline void promptSetControlAction(HoldPrompt prompt, Hash control) {
    invokeNative(natives::promptSetControlAction.hash, argSlot(prompt), argSlot(control));
}
inline GameText createVarString(Int flags, const char* format, const char* text) {
    return GameText{resultUint64(invokeNative(natives::createVarString.hash, argSlot(flags),
                                              argSlot(format), argSlot(text)))};
}
inline void promptSetText(HoldPrompt prompt, GameText text) {
    invokeNative(natives::promptSetText.hash, argSlot(prompt), argSlot(text));
}
inline void promptSetStandardMode(HoldPrompt prompt, Int mode) {
    invokeNative(natives::promptSetStandardMode.hash, argSlot(prompt), argSlot(mode));
}
inline void promptRegisterEnd(HoldPrompt prompt) {
    invokeNative(natives::promptRegisterEnd.hash, argSlot(prompt));
}
inline void promptSetPriority(HoldPrompt prompt, Int priority) {
    invokeNative(natives::promptSetPriority.hash, argSlot(prompt), argSlot(priority));
}
inline void promptSetGroup(HoldPrompt prompt, PromptGroup group, Int tab) {
    invokeNative(natives::promptSetGroup.hash, argSlot(prompt), argSlot(group), argSlot(tab));
}
inline void promptSetEnabled(HoldPrompt prompt, Bool enabled) {
    invokeNative(natives::promptSetEnabled.hash, argSlot(prompt), argSlot(enabled));
}
inline void promptSetVisible(HoldPrompt prompt, Bool visible) {
    invokeNative(natives::promptSetVisible.hash, argSlot(prompt), argSlot(visible));
}
inline bool promptHoldCompleted(HoldPrompt prompt, Int unused) {
    return resultBool(
        invokeNative(natives::promptHoldCompleted.hash, argSlot(prompt), argSlot(unused)));
}

// Animation and outfit.
inline bool animDictExists(const char* dictionary) {
    return resultBool(invokeNative(natives::animDictExists.hash, argSlot(dictionary)));
}
inline void requestAnimDict(const char* dictionary) {
    invokeNative(natives::requestAnimDict.hash, argSlot(dictionary));
}
inline void playAnim(Entity ped, const char* dictionary, const char* clip, Float blendIn,
                     Float blendOut, Int duration, Int flags, Float playbackRate, Int p9, Int p10,
                     Int p11, Int p12, Int p13) {
    invokeNative(natives::playAnim.hash, argSlot(ped), argSlot(dictionary), argSlot(clip),
                 argSlot(blendIn), argSlot(blendOut), argSlot(duration), argSlot(flags),
                 argSlot(playbackRate), argSlot(p9), argSlot(p10), argSlot(p11), argSlot(p12),
                 argSlot(p13));
}
inline void removeOutfitItem(Entity ped, Hash component, Int p3, Int p4) {
    invokeNative(natives::removeOutfitItem.hash, argSlot(ped), argSlot(component), argSlot(p3),
                 argSlot(p4));
}
inline void afterItemRemoved(Entity ped, Int p2) {
    invokeNative(natives::afterItemRemoved.hash, argSlot(ped), argSlot(p2));
}
inline void applyOutfitItem(Entity ped, Hash component, Int p3, Int p4, Int p5) {
    invokeNative(natives::applyOutfitItem.hash, argSlot(ped), argSlot(component), argSlot(p3),
                 argSlot(p4), argSlot(p5));
}
inline void stripCategory(Entity ped, Hash category, Int p3, Int p4) {
    invokeNative(natives::stripCategory.hash, argSlot(ped), argSlot(category), argSlot(p3),
                 argSlot(p4));
}
inline void setUnlocked(Hash unlock, Bool on) {
    invokeNative(natives::setUnlocked.hash, argSlot(unlock), argSlot(on));
}
inline void updatePedVariation(Entity ped, Int p2, Int p3, Int p4, Int p5, Int p6) {
    invokeNative(natives::updatePedVariation.hash, argSlot(ped), argSlot(p2), argSlot(p3),
                 argSlot(p4), argSlot(p5), argSlot(p6));
}
inline void finishOutfitChange(Entity ped) {
    invokeNative(natives::finishOutfitChange.hash, argSlot(ped));
}

}  // namespace offhand
