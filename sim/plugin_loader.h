// Loading and unloading the plug-in as Windows would: linked into the program (DllMain is
// called directly), or the real OffHandHolster.asi from beside the program under wine.
#pragma once

#include "src/host/host_api.h"

namespace sim {

HINSTANCE loadPlugin();
void unloadPlugin(HINSTANCE module);

}  // namespace sim
