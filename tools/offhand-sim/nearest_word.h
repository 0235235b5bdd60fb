// The known word nearest to a mistyped one ("hold-sprnt": hold-sprint), for the runner's
// answers to an unknown directive or option.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace offhand_sim {

// The known word fewest edits (a letter added, dropped or changed, two swapped) from `word`, when
// it is near enough to be what was meant: at most a third of its letters, and at least one, off.
// Nothing when none is; of two as near, the first.
std::optional<std::string_view> nearestWord(std::string_view word,
                                            const std::vector<std::string_view>& known);

}  // namespace offhand_sim
