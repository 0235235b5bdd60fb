// Loading and saving the holster state file, "Tandrel/donotedit.dat" below the game's
// working directory. Neither operation reports, logs or throws.
#pragma once

#include <cstdint>
#include <string_view>

#include "src/persistence/holster_state.h"

namespace offhand {

// The plug-in's own folder in the game folder; the package brings it with a note of what it is
// for, so that no tool drops it as empty.
inline constexpr const char* holsterStateFolder = "Tandrel";
inline constexpr const char* holsterStatePath = "Tandrel/donotedit.dat";
// A save writes here first and replaces the state file only with a complete text. Whatever has
// this name before a save is removed; the load never looks at it.
inline constexpr const char* holsterStateTempPath = "Tandrel/donotedit.dat.new";
// Whole literals, so that each path is one string in the DLL; checked to lie in the folder.
constexpr bool inHolsterStateFolder(std::string_view path) {
    const std::string_view folder = holsterStateFolder;
    return path.starts_with(folder) && path.substr(folder.size(), 1) == "/";
}
static_assert(inHolsterStateFolder(holsterStatePath) && inHolsterStateFolder(holsterStateTempPath));

enum class StateFileRead { notOpened, read, unreadable };

// Fills `state` only when all three fields are read; otherwise leaves it as it is. The retrieve
// reads the file again with this: a damaged file must not turn the component it puts back into 0.
StateFileRead readHolsterStateIfReadable(HolsterState& state) noexcept;

// The start-up's read: as readHolsterStateIfReadable, but a file that opens and cannot be read
// gives 0, true, true (the holster counts as worn, so nothing is stripped from the player).
void loadHolsterState(HolsterState& state) noexcept;

// Replaces the file's content with the three values wherever a plain write (open for writing,
// cut, write) would. A missing folder, or a state file that does not open for writing, leaves
// everything as it was; so does a disk that cannot take the text. A link is written through.
void saveHolsterState(Hash component, bool worn, bool previous) noexcept;

}  // namespace offhand
