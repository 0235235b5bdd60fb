// Names the game double knows: the game's off-hand holsters, by name and by bare hash, which
// are the plug-in's own holster set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/holster/component_scan.h"

namespace sim {

inline constexpr auto offHandHolsterNames = [] {
    std::array<std::string_view, offhand::offHandComponentNames.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = offhand::offHandComponentNames[i];
    }
    return names;
}();

inline constexpr auto offHandHolsterHashes = [] {
    std::array<std::uint32_t, offhand::offHandComponentHashes.size()> hashes{};
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        hashes[i] = static_cast<std::uint32_t>(offhand::offHandComponentHashes[i]);
    }
    return hashes;
}();

}  // namespace sim
