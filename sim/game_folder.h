// A fresh game folder: the working directory against which the plug-in opens its state
// file, made for one test, ride or soak and removed again afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "src/persistence/holster_state_file.h"

namespace sim {

class GameFolder {
  public:
    // Creates an empty folder, with or without the state folder (Tandrel) in it, and makes it
    // current.
    explicit GameFolder(bool withStateFolder = true);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

inline constexpr const char* statePath = offhand::holsterStatePath;

void writeStateFile(std::string_view bytes);
// The state file's bytes, or nothing when there is no regular file to read.
std::optional<std::string> readStateFile();

}  // namespace sim
