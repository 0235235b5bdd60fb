// Names the game double knows: the game's off-hand holsters, by name and by bare hash.
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {

inline constexpr std::string_view offHandHolsterNames[] = {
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

inline constexpr std::uint32_t offHandHolsterHashes[] = {
    0x359EFAD1, 0xA5A5989B, 0xA5A5989C, 0xA5A5989D, 0xA5A5989E, 0x359EFAD3, 0xA5A5999C, 0x7AA0C153,
};

}  // namespace sim
