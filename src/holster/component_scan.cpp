// The component scan: which member of the off-hand holster set the player wears.
#include "src/holster/component_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "src/host/game_natives.h"

namespace offhand {
namespace {

// componentAtIndex's third argument as the scan was made with it: the components worn, which
// componentCount counts.
constexpr std::int32_t wornOutfit = 1;

// The room for what the game writes through componentAtIndex's fourth and fifth arguments.
// Public callers of that native disagree on its size (two 4-byte locals, 40, 48 or 128
// bytes), so the scan makes room for the most of them: a write past a smaller one would
// break this stack.
using ComponentRecord = std::array<std::uint64_t, 16>;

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
    ComponentRecord scratch{};  // the game writes here; its contents are never read
    for (std::int32_t index = 0; index < count; ++index) {
        const Hash component =
            componentAtIndex(ped, index, wornOutfit, scratch.data(), scratch.data());
        if (isOffHandComponent(component)) {
            holsterComponent = component;
        }
    }
}

}  // namespace offhand
