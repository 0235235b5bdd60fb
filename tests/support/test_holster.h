// The off-hand holster that the tests wear, unless a test is about which one: one of the members
// of the plug-in's set that the game knows only by their hashes.
#pragma once

#include <cstdint>

#include "src/holster/component_scan.h"

namespace testing_support {

inline constexpr std::uint32_t testHolster =
    static_cast<std::uint32_t>(offhand::offHandComponentHashes[1]);
// The state file texts of the tests write it as the file does, in decimal.
static_assert(testHolster == 2779093147);

}  // namespace testing_support
