// The plug-in's loads and saves of the state file, seen from outside the plug-in so that they
// take their place in the trace among the host calls.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sim/host_call.h"
#include "sim/sim_api.h"

namespace sim {

// False where the platform cannot see reads as they happen (Windows): only saves are given there.
SIM_API bool stateFileEventsVisible();

// Starts watching the state folder (Tandrel) below the current folder (again, should it have been
// replaced or the folder changed) and drops everything seen so far: what happened before was not
// the plug-in.
SIM_API void skipStateFileEvents();

// The loads and saves since the last call, in order: a fileRead with the bytes the file held,
// then at most one fileWrite with the bytes it holds now. One load or save per call is exact;
// several between two host calls are only kept in that order.
std::vector<HostCall> takeStateFileEvents();

// A load (fileRead) or save (fileWrite) of the state file, with its bytes.
inline HostCall fileEvent(HostCall::Type type, std::string bytes) {
    HostCall event;
    event.type = type;
    event.bytes = std::move(bytes);
    return event;
}

}  // namespace sim
