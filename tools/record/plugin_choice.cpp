// sim::loadPlugin and sim::unloadPlugin for the recorder's programs (see plugin_choice.h).
#include "tools/record/plugin_choice.h"

#include <stdexcept>
#include <system_error>

#include "sim/plugin_loader.h"
#include "src/recorder/recording_format.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "src/plugin_entry.h"
#endif

namespace offhand_record {
namespace {

// The recorder is the default, so a program that never calls choosePlugin loads it. Only the
// Windows branch of loadPlugin reads this name.
std::string chosen = recorderFile;
std::filesystem::path kept;
// Starts out as no failure and is replaced whole by each unload that has somewhere to copy to, so
// a later success clears an earlier reason.
KeepFailure failure;

// The game folder's recording copied to `kept`, every byte of it, or why not.
KeepFailure keep() {
    namespace fs = std::filesystem;
    const fs::path made = offhand::recording::recordingPath;
    std::error_code error;
    // symlink_status does not follow links, so a link at this path counts as no recording, as does
    // a missing file. With the error code passed in, neither throws.
    if (!fs::is_regular_file(fs::symlink_status(made, error))) {
        return {"the recorder made no recording (" + made.generic_string() +
                    "); nothing was kept at " + kept.string(),
                false};
    }
    if (fs::is_directory(kept, error)) {
        return {"the recording could not be kept at " + kept.string() + ": that is a folder", true};
    }
    fs::copy_file(made, kept, fs::copy_options::overwrite_existing, error);
    if (error) {
        return {"the recording could not be kept at " + kept.string() + ": " + error.message(),
                true};
    }
    return {};
}

}  // namespace

void choosePlugin(const std::string& fileName) {
    chosen = fileName;
}

void keepRecordingAt(const std::filesystem::path& path) {
    // Made absolute at once, so that a later change of the current folder does not move the
    // destination. An empty path stays empty, which is what unloadPlugin tests before it copies.
    kept = path.empty() ? path : std::filesystem::absolute(path);
}

const KeepFailure& keepFailure() {
    return failure;
}

}  // namespace offhand_record

namespace sim {

HINSTANCE loadPlugin() {
#if defined(_WIN32)
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const auto path = std::filesystem::path(program).parent_path() / offhand_record::chosen;
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        throw std::runtime_error(offhand_record::chosen + " did not load from " + path.string());
    }
    return module;
#else
    // Natively nothing is loaded: the constant only serves as the handle that DllMain receives,
    // here with reason 1 (process attach) and in unloadPlugin with 0 (process detach).
    const auto module = reinterpret_cast<HINSTANCE>(0x00007FF640000000);
    DllMain(module, 1, nullptr);
    return module;
#endif
}

void unloadPlugin(HINSTANCE module) {
#if defined(_WIN32)
    FreeLibrary(module);
#else
    DllMain(module, 0, nullptr);
#endif
    // Copied only after the plug-in is detached, so whatever it writes while detaching is in the
    // copy.
    if (!offhand_record::kept.empty()) {
        offhand_record::failure = offhand_record::keep();
    }
}

}  // namespace sim
