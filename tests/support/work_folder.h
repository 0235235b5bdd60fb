// A fresh working folder per test, standing in for the game folder: the state file is
// opened relative to it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

class WorkFolder {
  public:
    // Creates an empty folder, with or without "Tandrel" in it, and makes it current.
    explicit WorkFolder(bool withStateFolder = true);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

inline constexpr const char* statePath = "Tandrel/donotedit.dat";

void writeStateFile(std::string_view bytes);
// The state file's bytes, or nothing when it cannot be read.
std::optional<std::string> readStateFile();

}  // namespace testing_support
