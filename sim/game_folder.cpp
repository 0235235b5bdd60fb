// Game folders in the temporary directory, and reading and writing the state file there.
#include "sim/game_folder.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

namespace sim {

GameFolder::GameFolder(bool withStateFolder) : previous_(std::filesystem::current_path()) {
    static std::atomic<unsigned> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    do {
        path_ =
            base / ("offhand-game-" + std::to_string(random()) + "-" + std::to_string(counter++));
    } while (!std::filesystem::create_directory(path_));
    if (withStateFolder) {
        std::filesystem::create_directory(path_ / offhand::holsterStateFolder);
    }
    std::filesystem::current_path(path_);
}

GameFolder::~GameFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    // Undo what a test may have made read-only, so the folder can go.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void writeStateFile(std::string_view bytes) {
    std::ofstream out(statePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> readStateFile() {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(statePath, ignored)) {
        return std::nullopt;  // reading a folder would throw
    }
    std::ifstream in(statePath, std::ios::binary);
    if (!in.is_open()) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace sim
