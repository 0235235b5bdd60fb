// The component scan: which member of the off-hand holster set the player wears.
#include "src/holster/component_scan.h"

#include <algorithm>

#include "src/host/game_natives.h"

namespace offhand {
namespace {

// componentAtIndex's third argument as the scan was made with it: the components worn, which
// componentCount counts. What the game does with it is the game's; a recording shows it.
constexpr std::int32_t wornOutfit = 1;

// Names are hashed by the game at the moment of each comparison, up to the first match.
bool isOffHandComponent(Hash component) {
    for (const char* name : offHandComponentNames) {
        if (hashOfName(name) == component) {
            return true;
        }
    }
    return std::ranges::find(offHandComponentHashes, component) != offHandComponentHashes.end();
}

}  // namespace

void scanOffHandComponent(Entity ped, Hash& holsterComponent) {
    const std::int32_t count = componentCount(ped);
    std::uint64_t scratch = 0;  // the game writes here; its contents are never read
    for (std::int32_t index = 0; index < count; ++index) {
        const Hash component = componentAtIndex(ped, index, wornOutfit, &scratch, &scratch);
        if (isOffHandComponent(component)) {
            holsterComponent = component;
        }
    }
}

}  // namespace offhand
