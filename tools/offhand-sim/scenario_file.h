// A scenario file on the disk: refused with the reason before anything runs when it is no
// plain file that can be read, the same in both builds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/offhand-sim/scenario.h"

namespace offhand_sim {

// The path is UTF-8. A path that cannot be read throws "path: cannot be opened: why".
Scenario loadScenario(const std::string& path);
// The bytes of a file that the runner reads (a scenario, a recording); throws as above, and
// "path: cannot be read: it holds N bytes, more than MOST" for a file of more than `mostBytes`,
// before it is read. A stop asked for (requestStop) throws Stopped while it is read.
std::string readRunnerFile(const std::string& path, std::uint64_t mostBytes,
                           const std::string& most);

// The device that Windows opens instead of a file of this name ("aux" for "dir/AUX.txt"),
// as written in the name; empty for an ordinary name.
std::string_view reservedDeviceName(std::string_view path);

}  // namespace offhand_sim
