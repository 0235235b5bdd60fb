// The off-hand holster that the tests wear, unless a test is about which one: a member of the set
// that the game knows only by its hash, so that wearing it hashes no name.
#pragma once

#include <cstdint>

#include "src/holster/component_scan.h"

namespace testing_support {

inline constexpr std::uint32_t testHolster =
    static_cast<std::uint32_t>(offhand::offHandComponentHashes[1]);

}  // namespace testing_support
