// The off-hand holster set: twelve game component names and eight components known only by hash.
#include "holster/component_scan.h"

#include <algorithm>
#include <array>

#include "host/game_natives.h"

namespace offhand {
namespace {

constexpr std::array<const char*, 12> offHandComponentNames = {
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

constexpr std::array<std::uint32_t, 8> offHandComponentHashes = {
    0x359EFAD1, 0xA5A5989B, 0xA5A5989C, 0xA5A5989D, 0xA5A5989E, 0x359EFAD3, 0xA5A5999C, 0x7AA0C153,
};

// Names are hashed by the game at the moment of each comparison, up to the first match.
bool isOffHandComponent(Hash component) {
    for (const char* name : offHandComponentNames) {
        if (hashOfName(name) == component) {
            return true;
        }
    }
    return std::ranges::find(offHandComponentHashes, static_cast<std::uint32_t>(component)) !=
           offHandComponentHashes.end();
}

}  // namespace

void scanOffHandComponent(Entity ped, std::uint32_t& holsterComponent) {
    const std::int32_t count = componentCount(ped);
    std::uint64_t scratch = 0;  // the game writes here; its contents are never read
    for (std::int32_t index = 0; index < count; ++index) {
        const Hash component = componentAtIndex(ped, index, 1, &scratch, &scratch);
        if (isOffHandComponent(component)) {
            holsterComponent = static_cast<std::uint32_t>(component);
        }
    }
}

}  // namespace offhand
