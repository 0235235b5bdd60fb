// One table of file-system situations around the state file, each set up for real in a game
// folder, and what a save must leave there. The native tests save directly; the DLL tests let
// the real plug-in save through a remove at the horse. Both write newState over oldState.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "src/persistence/holster_state_file.h"

namespace testing_support {

// The names of the state file and of the save's temporary file, as Tandrel lists them.
inline const std::string stateFileName =
    std::filesystem::path(offhand::holsterStatePath).filename().string();
inline const std::string tempFileName =
    std::filesystem::path(offhand::holsterStateTempPath).filename().string();

inline constexpr const char* oldState = "2779093147 1 1";
inline constexpr const char* newState = "2779093147 0 0";

// What the state file's name holds after the save.
enum class AfterSave { newText, oldText, nothing, folder, unchecked };

struct FileSituation {
    const char* name;
    AfterSave after;
    // Turns a game folder whose state file holds oldState into the situation. Gives why the
    // situation cannot be made real here (as root, say), or nullptr.
    const char* (*setUp)();
    // What else must hold after the save, while the situation is still in place: "" or a fault.
    std::string (*check)() = nullptr;
    // Ends what the situation holds (handles, permissions) so that the folder can be read.
    void (*release)() = nullptr;
    // The names in Tandrel after the save (none where Tandrel is gone).
    std::vector<std::string> tandrel{stateFileName};
    // The names in the game folder: Tandrel, and whatever must be beside it.
    std::vector<std::string> gameFolder{offhand::holsterStateFolder};
};

void PrintTo(const FileSituation& situation, std::ostream* out);

// The situations that exist on this platform.
const std::vector<FileSituation>& fileSituations();

// A symbolic link at `link` to `target` (a path from the link's folder, with '/'): as the
// platform makes it, or under wine, which makes none, as its Unix host does. nullptr, or why
// there can be none here.
const char* makeSymbolicLink(const std::string& target, const char* link);

// Checks the row's own promises, releases the situation, then checks the state file's bytes
// and both listings. "" when everything holds.
std::string checkAfterSave(const FileSituation& situation);

}  // namespace testing_support
