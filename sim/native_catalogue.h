// The game double's own list of the natives it knows: names and parameter kinds, so that
// calls can be recorded with their strings and shown by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sim/sim_api.h"

namespace sim {

enum class Kind {
    entity,
    hash,
    prompt,
    group,
    integer,
    boolean,
    real,
    string,
    buffer,
    text,
    position,
    none
};

struct NativeInfo {
    std::uint64_t hash;
    std::string_view name;
    std::span<const Kind> params;
    Kind result;
};

// Null for a hash that the game double does not know.
SIM_API const NativeInfo* findNative(std::uint64_t hash);
SIM_API const NativeInfo* findNative(std::string_view name);
SIM_API std::span<const NativeInfo> allNatives();

// The game's hash of a name: Jenkins one-at-a-time over the lower-cased text.
SIM_API std::uint32_t gameHash(std::string_view name);

}  // namespace sim
