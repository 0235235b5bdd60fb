// Loading and unloading the plug-in as Windows would: linked in natively, or the real DLL
// under wine. The same scenarios run against both.
#pragma once

#include "host/host_api.h"

namespace testing_support {

HINSTANCE loadPlugin();
void unloadPlugin(HINSTANCE module);

}  // namespace testing_support
