// The plug-in linked into the program: Windows' part is played by calling DllMain.
#include "sim/plugin_loader.h"
#include "src/plugin_entry.h"

namespace sim {

HINSTANCE loadPlugin() {
    const auto module = reinterpret_cast<HINSTANCE>(0x00007FF640000000);
    DllMain(module, 1, nullptr);
    return module;
}

void unloadPlugin(HINSTANCE module) {
    DllMain(module, 0, nullptr);
}

}  // namespace sim
