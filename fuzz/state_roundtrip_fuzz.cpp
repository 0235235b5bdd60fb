// Any three values saved to the state file load back unchanged, in exactly the written form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "src/persistence/holster_state_file.h"

namespace {

// One game folder for the whole run, with the state folder in it.
struct GameFolder {
    // The object's own address goes into the folder name. Moving the working directory there makes
    // the relative state path used by save, load and the check below land inside this folder.
    GameFolder()
        : path(std::filesystem::temp_directory_path() /
               ("offhand-fuzz-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {
        std::filesystem::create_directories(path / offhand::holsterStateFolder);
        std::filesystem::current_path(path);
    }
    ~GameFolder() {
        std::error_code ignored;
        // Step out before deleting, since some platforms refuse to remove the current directory;
        // the error_code forms keep the destructor from throwing.
        std::filesystem::current_path(path.parent_path(), ignored);
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static GameFolder folder;
    // Four bytes make the component and the fifth holds both flags; later bytes are ignored.
    if (size < 5) {
        return 0;
    }
    std::uint32_t component = 0;
    std::memcpy(&component, data, sizeof component);
    // A fifth byte of 2 gives worn false and previous true.
    const bool worn = (data[4] & 1) != 0;
    const bool previous = (data[4] & 2) != 0;

    offhand::saveHolsterState(offhand::Hash{component}, worn, previous);
    // Each field starts as the opposite of what was saved, so a load that changes nothing fails
    // the comparison.
    offhand::HolsterState state{offhand::Hash{~component}, !worn, !previous};
    offhand::loadHolsterState(state);
    if (!(state == offhand::HolsterState{offhand::Hash{component}, worn, previous})) {
        std::abort();
    }
    // Binary mode stops newline translation from hiding a difference.
    std::ifstream in(offhand::holsterStatePath, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    const std::string expected =
        std::to_string(component) + (worn ? " 1" : " 0") + (previous ? " 1" : " 0");
    if (bytes != expected) {
        std::abort();
    }
    return 0;
}
