// The real OffHandHolster.asi, loaded from beside the test program.
#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "support/plugin.h"

namespace testing_support {

// Built from the program's own path, not from the working directory, which need not be where the
// DLL lies.
std::filesystem::path pluginPath() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    return std::filesystem::path(exe).parent_path() / "OffHandHolster.asi";
}

HINSTANCE loadPlugin() {
    HMODULE module = LoadLibraryW(pluginPath().c_str());
    if (module == nullptr) {
        throw std::runtime_error("OffHandHolster.asi did not load");
    }
    // HMODULE and HINSTANCE are the same handle in Win32; unloadPlugin casts it back, and each
    // load needs one unload.
    return reinterpret_cast<HINSTANCE>(module);
}

void unloadPlugin(HINSTANCE module) {
    FreeLibrary(reinterpret_cast<HMODULE>(module));
}

}  // namespace testing_support
