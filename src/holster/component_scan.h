// Which off-hand holster component the player wears.
#pragma once

#include <cstdint>

#include "host/native_invoke.h"

namespace offhand {

// Sets `holsterComponent` to the worn member of the off-hand holster set at the highest
// outfit index; leaves it unchanged when no member is worn.
void scanOffHandComponent(Entity ped, std::uint32_t& holsterComponent);

}  // namespace offhand
