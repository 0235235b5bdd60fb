// The game's handles, ids and hashes as the plug-in holds them: each a type of its own, so that
// passing one where another belongs fails to compile, from the natives to the state file.
#pragma once

#include <cstdint>

namespace offhand {

enum class Entity : std::int32_t {};
enum class Hash : std::uint32_t {};  // a name as the game hashes it: a component, a category, ...
enum class HoldPrompt : std::int32_t {};
enum class PromptGroup : std::int32_t {};
enum class GameText : std::uint64_t {};

struct Position {
    float x;
    float y;
    float z;
};

}  // namespace offhand
