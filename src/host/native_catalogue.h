// The catalogue of the game natives that the plug-in calls: each one's hash, the name of its
// wrapper, its parameter kinds and its result kind. The wrappers in game_natives.h take their
// hashes from here, and so does everything else that needs to know a native: the recorder,
// the game double, the runner and the benchmarks.
// What each native does inside the game is the game's; the recorder build shows what it answers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "src/host/native_kind.h"

namespace offhand {

// Describes each native as a constant row and finds rows by hash or by name. The kind lists stand
// first because a row holds only a span over one of them; the rows are then copied into
// nativeCatalogue, which both searches walk from the front. A check at compile time keeps hashes
// and names distinct, so the first match is the only one. A new native needs both its constant and
// an entry in the array: without the entry the constant compiles, but neither search finds it.
struct NativeInfo {
    std::uint64_t hash;
    std::string_view name;
    // A view, not a copy: the list it points to must outlive the row, which the namespace-scope
    // arrays in native_params do.
    std::span<const NativeKind> params;
    // Decides how much of the result buffer is read. Only kinds with an answer form make sense
    // here: string or buffer would read nothing, just as none does.
    NativeKind result;
};

namespace native_params {
using K = NativeKind;
// Type and size are spelled out because an empty initializer gives the compiler nothing to deduce
// them from.
inline constexpr std::array<K, 0> none{};
// The array's length is deduced from its kinds and is the native's argument count, which
// kindsAgree compares with the wrapper's.
inline constexpr std::array string{K::string};
inline constexpr std::array integer{K::integer};
inline constexpr std::array entity{K::entity};
inline constexpr std::array entityInt2{K::entity, K::integer, K::integer};
// Seven slots, six floats and then an integer. kindsAgree matches kinds exactly, so a wrapper
// passing a bool in the last slot would not agree with this list.
inline constexpr std::array distance{K::real, K::real, K::real,   K::real,
                                     K::real, K::real, K::integer};
inline constexpr std::array entityHash{K::entity, K::hash};
// The two buffers are recorded by number, not address: different addresses in slots 3 and 4 become
// 1 and 2, the same address in both becomes 1 and 1.
inline constexpr std::array componentAt{K::entity, K::integer, K::integer, K::buffer, K::buffer};
inline constexpr std::array promptHash{K::prompt, K::hash};
inline constexpr std::array varString{K::integer, K::string, K::string};
// The text is a rawSlot, not a string, so stringsOf never follows it as a pointer and a recording
// keeps all 64 bits.
inline constexpr std::array promptText{K::prompt, K::rawSlot};
inline constexpr std::array promptInt{K::prompt, K::integer};
inline constexpr std::array prompt{K::prompt};
inline constexpr std::array promptGroupInt{K::prompt, K::group, K::integer};
inline constexpr std::array promptBool{K::prompt, K::boolean};
// Thirteen slots, with floats at 3, 4 and 7, counted from 0. The order matters: a float's slot
// carries its bit pattern, which would be shown as an unrelated number if its kind said integer.
inline constexpr std::array playAnim{K::entity,  K::string,  K::string, K::real,    K::real,
                                     K::integer, K::integer, K::real,   K::integer, K::integer,
                                     K::integer, K::integer, K::integer};
// Shared by removeOutfitItem and stripCategory, so a change here alters both rows; give a native
// its own list if its arguments come to differ.
inline constexpr std::array entityHashInt2{K::entity, K::hash, K::integer, K::integer};
inline constexpr std::array entityInt{K::entity, K::integer};
inline constexpr std::array entityHashInt3{K::entity, K::hash, K::integer, K::integer, K::integer};
inline constexpr std::array hashBool{K::hash, K::boolean};
inline constexpr std::array entityInt5{K::entity,  K::integer, K::integer,
                                       K::integer, K::integer, K::integer};
}  // namespace native_params

// One constant per native, named as its wrapper.
namespace natives {
namespace p = native_params;
using K = NativeKind;
// Sampling the player and the horse, and the component scan.
inline constexpr NativeInfo hashOfName{0xFD340785ADF8CFB7, "hashOfName", p::string, K::hash};
inline constexpr NativeInfo playerPed{0x096275889B8E0EE0, "playerPed", p::none, K::entity};
inline constexpr NativeInfo playerHorse{0xB48050D326E9A2F3, "playerHorse", p::integer, K::entity};
// The three floats lie in separate eight-byte slots, at bytes 0, 8 and 16, not packed together.
inline constexpr NativeInfo entityCoords{0xA86D5F069399F44D, "entityCoords", p::entityInt2,
                                         K::position};
inline constexpr NativeInfo distanceBetweenCoords{0x0BE7F4E3CDBAFB28, "distanceBetweenCoords",
                                                  p::distance, K::real};
inline constexpr NativeInfo promptGroupOfEntity{0xB796970BD125FCE8, "promptGroupOfEntity",
                                                p::entity, K::group};
// A boolean answer is kept as its low 32 bits and counts as true when nonzero, so an answer of 2
// reads as true but is still recorded as 2.
inline constexpr NativeInfo isWearingCategory{0xFB4891BD7578CDC1, "isWearingCategory",
                                              p::entityHash, K::boolean};
inline constexpr NativeInfo variationRefreshBlocked{0xDB30BEC7A7A5CBD3, "variationRefreshBlocked",
                                                    p::none, K::boolean};
inline constexpr NativeInfo componentCount{0x90403E8107B60E81, "componentCount", p::entity,
                                           K::integer};
// The answer covers only the hash in the low four bytes of the result; the two buffers are
// arguments and add nothing to it.
inline constexpr NativeInfo componentAtIndex{0x77BA37622E22023B, "componentAtIndex", p::componentAt,
                                             K::hash};
// Prompts.
inline constexpr NativeInfo promptRegisterBegin{0x04F97DE45A519419, "promptRegisterBegin", p::none,
                                                K::prompt};
inline constexpr NativeInfo promptSetControlAction{0xB5352B7494A08258, "promptSetControlAction",
                                                   p::promptHash, K::none};
// The one native here whose result is read as all eight bytes. Its value goes on whole into
// promptSetText's rawSlot, so reading four bytes would lose the upper half.
inline constexpr NativeInfo createVarString{0xFA925AC00EB830B9, "createVarString", p::varString,
                                            K::rawSlot};
inline constexpr NativeInfo promptSetText{0x5DD02A8318420DD7, "promptSetText", p::promptText,
                                          K::none};
inline constexpr NativeInfo promptSetStandardMode{0xCC6656799977741B, "promptSetStandardMode",
                                                  p::promptInt, K::none};
inline constexpr NativeInfo promptRegisterEnd{0xF7AA2696A22AD8B9, "promptRegisterEnd", p::prompt,
                                              K::none};
inline constexpr NativeInfo promptSetPriority{0xCA24F528D0D16289, "promptSetPriority", p::promptInt,
                                              K::none};
inline constexpr NativeInfo promptSetGroup{0x2F11D3A254169EA4, "promptSetGroup", p::promptGroupInt,
                                           K::none};
inline constexpr NativeInfo promptSetEnabled{0x8A0FB4D03A630D21, "promptSetEnabled", p::promptBool,
                                             K::none};
inline constexpr NativeInfo promptSetVisible{0x71215ACCFDE075EE, "promptSetVisible", p::promptBool,
                                             K::none};
inline constexpr NativeInfo promptHoldCompleted{0xC92AC953F0A982AE, "promptHoldCompleted",
                                                p::promptInt, K::boolean};
// Animation and outfit.
inline constexpr NativeInfo animDictExists{0x537F44CB0D7F150D, "animDictExists", p::string,
                                           K::boolean};
inline constexpr NativeInfo requestAnimDict{0xA862A2AD321F94B4, "requestAnimDict", p::string,
                                            K::none};
inline constexpr NativeInfo playAnim{0xEA47FE3719165B94, "playAnim", p::playAnim, K::none};
inline constexpr NativeInfo removeOutfitItem{0x0D7FFA1B2F69ED82, "removeOutfitItem",
                                             p::entityHashInt2, K::none};
inline constexpr NativeInfo afterItemRemoved{0xE9BD19F8121ADE3E, "afterItemRemoved", p::entityInt,
                                             K::none};
inline constexpr NativeInfo applyOutfitItem{0xD3A7B003ED343FD9, "applyOutfitItem",
                                            p::entityHashInt3, K::none};
inline constexpr NativeInfo stripCategory{0xDF631E4BCE1B1FC4, "stripCategory", p::entityHashInt2,
                                          K::none};
inline constexpr NativeInfo setUnlocked{0x1B7C5ADA8A6910A0, "setUnlocked", p::hashBool, K::none};
inline constexpr NativeInfo updatePedVariation{0xCC8CA3E88256E58F, "updatePedVariation",
                                               p::entityInt5, K::none};
inline constexpr NativeInfo finishOutfitChange{0x744B9EF44779D9AB, "finishOutfitChange", p::entity,
                                               K::none};
}  // namespace natives

// All of them, in the order above.
inline constexpr std::array nativeCatalogue{
    natives::hashOfName,
    natives::playerPed,
    natives::playerHorse,
    natives::entityCoords,
    natives::distanceBetweenCoords,
    natives::promptGroupOfEntity,
    natives::isWearingCategory,
    natives::variationRefreshBlocked,
    natives::componentCount,
    natives::componentAtIndex,
    natives::promptRegisterBegin,
    natives::promptSetControlAction,
    natives::createVarString,
    natives::promptSetText,
    natives::promptSetStandardMode,
    natives::promptRegisterEnd,
    natives::promptSetPriority,
    natives::promptSetGroup,
    natives::promptSetEnabled,
    natives::promptSetVisible,
    natives::promptHoldCompleted,
    natives::animDictExists,
    natives::requestAnimDict,
    natives::playAnim,
    natives::removeOutfitItem,
    natives::afterItemRemoved,
    natives::applyOutfitItem,
    natives::stripCategory,
    natives::setUnlocked,
    natives::updatePedVariation,
    natives::finishOutfitChange,
};

constexpr bool hashesDistinct() {
    for (std::size_t i = 0; i < nativeCatalogue.size(); ++i) {
        // Starting after i compares each pair once and keeps a row from matching itself; 31 rows
        // make 465 pairs.
        for (std::size_t j = i + 1; j < nativeCatalogue.size(); ++j) {
            if (nativeCatalogue[i].hash == nativeCatalogue[j].hash ||
                nativeCatalogue[i].name == nativeCatalogue[j].name) {
                return false;
            }
        }
    }
    return true;
}
// Catches a row copied without changing its hash or name, in every file that includes this header.
// It does not look at the kinds.
static_assert(hashesDistinct(), "two natives share a hash or a name");

// The one lookup of a native, by hash or by its wrapper's name: null for one that the plug-in
// does not call. A plain search: the catalogue is a few dozen rows.
constexpr const NativeInfo* findNativeInfo(std::uint64_t hash) {
    // Iterating by reference makes the returned address that of the array's own element, valid for
    // the whole run; a by-value loop would return a dangling pointer. The elements are copies of
    // the constants, so the pointer found for playerPed's hash is not &natives::playerPed: compare
    // hashes, not addresses.
    for (const NativeInfo& info : nativeCatalogue) {
        if (info.hash == hash) {
            return &info;
        }
    }
    // Callers can go on with null: paramsOf then gives an empty list and resultOf a rawSlot, so an
    // unknown native's slots are kept whole.
    return nullptr;
}
constexpr const NativeInfo* findNativeInfo(std::string_view name) {
    for (const NativeInfo& info : nativeCatalogue) {
        // Compares the whole text, case included: "playAnim" is found, "playanim" gives null.
        if (info.name == name) {
            return &info;
        }
    }
    return nullptr;
}

}  // namespace offhand
