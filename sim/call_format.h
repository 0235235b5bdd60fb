// Native calls written out for people: catalogue name, then the arguments decoded by kind
// (hashes in hex, with the name where known: 0xB6B6122D(holsters_left); floats as numbers;
// strings quoted).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/host_call.h"
#include "sim/sim_api.h"

namespace sim {

SIM_API std::string formatCall(const HostCall& call);
// Text as a scenario file writes it: quoted, with \n, \t, \", \\ and \xHH for other control
// bytes and bytes of 0x80 and more, so that it reads back as it was and prints the same anywhere.
SIM_API std::string quotedText(std::string_view text);
// A known name for a game hash ("holsters_left", "clothing_sp_offhand_000"), else 0xHEX.
SIM_API std::string hashName(std::uint32_t hash);

}  // namespace sim
