// Whether the plain plug-in runs in this game beside the recorder build, which then stands
// aside: two of them would offer every prompt twice and both save the one state file.
#pragma once

namespace offhand::platform {

// On Windows: a module loaded in the process, other than the caller's own, whose version
// resource names OffHandHolster.asi as its original file (so also under another file name).
// Natively never: no second plug-in can be linked into one program.
bool plainPluginLoaded() noexcept;

}  // namespace offhand::platform
