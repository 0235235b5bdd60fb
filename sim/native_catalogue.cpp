// Looking up the plug-in's natives by hash and by name, and the game's hash of a name.
#include "sim/native_catalogue.h"

#include <algorithm>

namespace sim {
namespace {

constexpr std::span<const NativeInfo> natives{offhand::nativeCatalogue};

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
