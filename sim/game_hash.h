// The game's hash of a name, as the game double answers hashOfName and names what it shows.
// The natives themselves are looked up in the plug-in's catalogue (src/host/native_catalogue.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "sim/sim_api.h"

namespace sim {

// Jenkins one-at-a-time over the lower-cased text.
SIM_API std::uint32_t gameHash(std::string_view name);

}  // namespace sim
