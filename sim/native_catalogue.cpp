// Hashes and parameter kinds of the game natives, as the game takes them.
#include "sim/native_catalogue.h"

#include <algorithm>
#include <array>

namespace sim {
namespace {

using K = Kind;
constexpr std::array<Kind, 0> none{};
constexpr std::array string1{K::string};
constexpr std::array int1{K::integer};
constexpr std::array entity1{K::entity};
constexpr std::array entityInt2{K::entity, K::integer, K::integer};
constexpr std::array distanceArgs{K::real, K::real, K::real, K::real, K::real, K::real, K::integer};
constexpr std::array entityHash{K::entity, K::hash};
constexpr std::array componentAt{K::entity, K::integer, K::integer, K::buffer, K::buffer};
constexpr std::array promptHash{K::prompt, K::hash};
constexpr std::array varString{K::integer, K::string, K::string};
constexpr std::array promptText{K::prompt, K::text};
constexpr std::array promptInt{K::prompt, K::integer};
constexpr std::array prompt1{K::prompt};
constexpr std::array promptGroupInt{K::prompt, K::group, K::integer};
constexpr std::array promptBool{K::prompt, K::boolean};
constexpr std::array playAnimArgs{K::entity,  K::string,  K::string, K::real,    K::real,
                                  K::integer, K::integer, K::real,   K::integer, K::integer,
                                  K::integer, K::integer, K::integer};
constexpr std::array entityHashInt2{K::entity, K::hash, K::integer, K::integer};
constexpr std::array entityInt{K::entity, K::integer};
constexpr std::array entityHashInt3{K::entity, K::hash, K::integer, K::integer, K::integer};
constexpr std::array hashBool{K::hash, K::boolean};
constexpr std::array entityInt5{K::entity,  K::integer, K::integer,
                                K::integer, K::integer, K::integer};

const std::array natives{
    NativeInfo{0xFD340785ADF8CFB7, "hashOfName", string1, K::hash},
    NativeInfo{0x096275889B8E0EE0, "playerPed", none, K::entity},
    NativeInfo{0xB48050D326E9A2F3, "playerHorse", int1, K::entity},
    NativeInfo{0xA86D5F069399F44D, "entityCoords", entityInt2, K::position},
    NativeInfo{0x0BE7F4E3CDBAFB28, "distanceBetweenCoords", distanceArgs, K::real},
    NativeInfo{0xB796970BD125FCE8, "promptGroupOfEntity", entity1, K::group},
    NativeInfo{0xFB4891BD7578CDC1, "isWearingCategory", entityHash, K::boolean},
    NativeInfo{0xDB30BEC7A7A5CBD3, "variationRefreshBlocked", none, K::boolean},
    NativeInfo{0x90403E8107B60E81, "componentCount", entity1, K::integer},
    NativeInfo{0x77BA37622E22023B, "componentAtIndex", componentAt, K::hash},
    NativeInfo{0x04F97DE45A519419, "promptRegisterBegin", none, K::prompt},
    NativeInfo{0xB5352B7494A08258, "promptSetControlAction", promptHash, K::none},
    NativeInfo{0xFA925AC00EB830B9, "createVarString", varString, K::text},
    NativeInfo{0x5DD02A8318420DD7, "promptSetText", promptText, K::none},
    NativeInfo{0xCC6656799977741B, "promptSetStandardMode", promptInt, K::none},
    NativeInfo{0xF7AA2696A22AD8B9, "promptRegisterEnd", prompt1, K::none},
    NativeInfo{0xCA24F528D0D16289, "promptSetPriority", promptInt, K::none},
    NativeInfo{0x2F11D3A254169EA4, "promptSetGroup", promptGroupInt, K::none},
    NativeInfo{0x8A0FB4D03A630D21, "promptSetEnabled", promptBool, K::none},
    NativeInfo{0x71215ACCFDE075EE, "promptSetVisible", promptBool, K::none},
    NativeInfo{0xC92AC953F0A982AE, "promptHoldCompleted", promptInt, K::boolean},
    NativeInfo{0x537F44CB0D7F150D, "animDictExists", string1, K::boolean},
    NativeInfo{0xA862A2AD321F94B4, "requestAnimDict", string1, K::none},
    NativeInfo{0xEA47FE3719165B94, "playAnim", playAnimArgs, K::none},
    NativeInfo{0x0D7FFA1B2F69ED82, "removeOutfitItem", entityHashInt2, K::none},
    NativeInfo{0xE9BD19F8121ADE3E, "afterItemRemoved", entityInt, K::none},
    NativeInfo{0xD3A7B003ED343FD9, "applyOutfitItem", entityHashInt3, K::none},
    NativeInfo{0xDF631E4BCE1B1FC4, "stripCategory", entityHashInt2, K::none},
    NativeInfo{0x1B7C5ADA8A6910A0, "setUnlocked", hashBool, K::none},
    NativeInfo{0xCC8CA3E88256E58F, "updatePedVariation", entityInt5, K::none},
    NativeInfo{0x744B9EF44779D9AB, "finishOutfitChange", entity1, K::none},
};

}  // namespace

const NativeInfo* findNative(std::uint64_t hash) {
    const auto it = std::ranges::find(natives, hash, &NativeInfo::hash);
    return it == natives.end() ? nullptr : &*it;
}

const NativeInfo* findNative(std::string_view name) {
    const auto it = std::ranges::find(natives, name, &NativeInfo::name);
    return it == natives.end() ? nullptr : &*it;
}

std::span<const NativeInfo> allNatives() {
    return natives;
}

std::uint32_t gameHash(std::string_view name) {
    std::uint32_t hash = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        hash += (byte >= 'A' && byte <= 'Z') ? byte + ('a' - 'A') : byte;
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

}  // namespace sim
