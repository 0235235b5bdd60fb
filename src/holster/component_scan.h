// Which off-hand holster component the player wears.
#pragma once

#include <array>
#include <cstdint>

#include "src/host/native_invoke.h"

namespace offhand {

// The off-hand holster set: what counts as an off-hand holster when worn in "holsters_left".
// Twelve components the game knows by name, hashed by the game at each comparison, and eight
// known only by their hashes.
inline constexpr std::array<const char*, 12> offHandComponentNames = {
    "clothing_sp_offhand_000",
    "upgrade_offhand_holster",
    "provision_reinforced_offhand_bear",
    "provision_reinforced_offhand_boar",
    "provision_reinforced_offhand_buffalo",
    "provision_reinforced_offhand_cougar",
    "provision_reinforced_offhand_deer",
    "provision_reinforced_offhand_gator",
    "provision_reinforced_offhand_panther",
    "provision_reinforced_offhand_rabbit",
    "provision_reinforced_offhand_snake",
    "clothing_sp_offhand_004",
};

inline constexpr std::array<Hash, 8> offHandComponentHashes = {
    Hash{0x359EFAD1}, Hash{0xA5A5989B}, Hash{0xA5A5989C}, Hash{0xA5A5989D},
    Hash{0xA5A5989E}, Hash{0x359EFAD3}, Hash{0xA5A5999C}, Hash{0x7AA0C153},
};

// Sets `holsterComponent` to the worn member of the off-hand holster set at the highest
// outfit index; leaves it unchanged when no member is worn.
void scanOffHandComponent(Entity ped, Hash& holsterComponent);

}  // namespace offhand
