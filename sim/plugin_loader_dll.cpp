// The real OffHandHolster.asi, loaded from the folder of the running program.
#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "sim/plugin_loader.h"

namespace sim {

HINSTANCE loadPlugin() {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const auto path = std::filesystem::path(program).parent_path() / "OffHandHolster.asi";
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        throw std::runtime_error("OffHandHolster.asi did not load from " + path.string());
    }
    return module;
}

void unloadPlugin(HINSTANCE module) {
    FreeLibrary(module);
}

}  // namespace sim
