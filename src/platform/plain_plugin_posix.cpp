// The plain plug-in beside the recorder, natively: a program links in one plug-in at most.
#include "src/platform/plain_plugin.h"

namespace offhand::platform {

bool plainPluginLoaded() noexcept {
    return false;
}

}  // namespace offhand::platform
