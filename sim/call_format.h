// Native calls written out for people: catalogue name, then the arguments decoded by kind
// (hashes in hex, with the name where known: 0xB6B6122D(holsters_left); floats as numbers;
// strings quoted).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/host_call.h"
#include "sim/sim_api.h"
#include "src/recorder/quoted_text.h"  // loads and saves show their bytes quoted, and so do its readers

namespace sim {

SIM_API std::string formatCall(const HostCall& call);
// A known name for a game hash ("holsters_left", "clothing_sp_offhand_000"), else 0xHEX.
SIM_API std::string hashName(std::uint32_t hash);

}  // namespace sim
