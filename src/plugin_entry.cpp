// Entering and leaving the game process: the script is registered on attach and
// unregistered on detach; the host later runs it on its own script context.
#include "src/plugin_entry.h"

#include "src/holster/holster_controller.h"

namespace {
constexpr DWORD processDetach = 0;
constexpr DWORD processAttach = 1;
}  // namespace

void offhand::scriptMain() {
    runHolsterController();
}

// Success for every reason, so the plug-in never makes its own load fail; the reserved
// argument (unload or process end) changes nothing, since there is nothing to shut down.
extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == processAttach) {
        scriptRegister(module, offhand::scriptMain);
    } else if (reason == processDetach) {
        scriptUnregister(module);
    }
    return 1;
}
