// Names the game double knows: the game's off-hand holsters, by name and by bare hash, which
// are the plug-in's own holster set.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/holster/component_scan.h"

namespace sim {

// The plug-in's holster set in the double's own types.
template <class To, class From, std::size_t Size>
constexpr std::array<To, Size> convertedAll(const std::array<From, Size>& from) {
    std::array<To, Size> to{};
    std::ranges::transform(from, to.begin(), [](From value) { return static_cast<To>(value); });
    return to;
}

inline constexpr auto offHandHolsterNames =
    convertedAll<std::string_view>(offhand::offHandComponentNames);
inline constexpr auto offHandHolsterHashes =
    convertedAll<std::uint32_t>(offhand::offHandComponentHashes);

}  // namespace sim
