// The natives the game double knows are the plug-in's own catalogue; this adds the lookups by
// hash and by name that calls are recorded and shown with, and the game's hash of a name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sim/sim_api.h"
#include "src/host/native_catalogue.h"

namespace sim {

using Kind = offhand::NativeKind;
using NativeInfo = offhand::NativeInfo;

// Null for a hash that the game double does not know.
SIM_API const NativeInfo* findNative(std::uint64_t hash);
SIM_API const NativeInfo* findNative(std::string_view name);
SIM_API std::span<const NativeInfo> allNatives();

// The game's hash of a name: Jenkins one-at-a-time over the lower-cased text.
SIM_API std::uint32_t gameHash(std::string_view name);

}  // namespace sim
