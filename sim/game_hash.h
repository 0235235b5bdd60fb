// The game's hash of a name, as the game double answers hashOfName and names what it shows.
// The natives themselves are looked up in the plug-in's catalogue (src/host/native_catalogue.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {

// Jenkins one-at-a-time over the lower-cased text.
constexpr std::uint32_t gameHash(std::string_view name) {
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
