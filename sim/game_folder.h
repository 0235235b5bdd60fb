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

// Lays out the state file with these bytes; throws std::runtime_error, with the reason, where
// they do not all land (a full disk): a run must not go on with a file other than it laid out.
void writeStateFile(std::string_view bytes);
// The state file's bytes, or nothing when there is no regular file to read or it cannot be read
// (a test's situation holds it open without sharing).
std::optional<std::string> readStateFile();
// As readStateFile for a run, which makes nothing that could keep it from its reads: throws
// std::runtime_error, with the reason, where a file is there that cannot be read.
std::optional<std::string> readStateFileChecked();

}  // namespace sim
