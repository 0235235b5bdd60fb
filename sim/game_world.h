// The game double's small world: the player, the horse, the outfit, unlocks, prompts and
// the player's hold of a control. It answers the plug-in's natives and plays their effects back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host_call.h"
#include "sim/sim_api.h"
#include "src/holster/game_identifiers.h"

namespace sim {

// Bytes of a result that the plug-in must not read carry a pattern, so that a reader that
// takes eight bytes for a four-byte result sees garbage: in the world's answers and in a
// replay's recorded ones.
inline constexpr std::uint64_t unusedSlot = 0xDEADBEEFDEADBEEF;

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct OutfitItem {
    std::uint32_t component = 0;
    std::uint32_t category = 0;
};

struct GamePrompt {
    std::int32_t id = 0;
    bool registered = false;  // after promptRegisterEnd
    std::string text;
    std::uint32_t control = 0;
    std::int32_t mode = -1;
    std::int32_t priority = -1;
    std::int32_t group = 0;
    bool enabled = true;  // the game shows a new prompt unless told otherwise
    bool visible = true;
    int holdProgress = 0;
    bool completed = false;

    bool shown() const { return registered && enabled && visible; }
};

struct PlayedClip {
    std::int32_t ped = 0;
    std::string dictionary;
    std::string clip;
};

struct GameWorld {
    std::int32_t player = 0x0101;
    std::int32_t horse = 0x0202;  // 0: the player has no horse
    std::int32_t horseGroup = 0x0303;
    Vec3 playerPosition{};
    Vec3 horsePosition{10.0f, 0.0f, 0.0f};
    std::vector<OutfitItem> outfit;
    std::map<std::uint32_t, bool> unlocks;
    std::vector<GamePrompt> prompts;
    std::int32_t nextPromptId = 1001;
    std::uint32_t heldControl = 0;  // 0: nothing held
    int holdFramesToComplete = 3;
    bool holdSpent = false;  // a completed hold has to be let go before it counts again
    std::set<std::string> animDictionaries{offhand::removeClipDictionary,
                                           offhand::retrieveClipDictionary};
    bool refreshBlocked = false;
    // How many bytes the game writes through componentAtIndex's fourth argument, its record of
    // the component: public callers of that native make room for anything from 8 to 128.
    std::size_t componentRecordBytes = 8;

    // What the plug-in did, for tests and the timeline.
    std::vector<std::string> requestedDictionaries;
    std::vector<PlayedClip> clipsPlayed;
    std::vector<std::string> gameTexts;
    std::vector<std::uint64_t> gameTextHandles;  // what createVarString gave for each of them
    // What the plug-in changed, in words, as it happened ("clothing_sp_offhand_000 removed").
    std::vector<std::string> changes;

    // Replaces the world's answer to a call when it gives one.
    std::function<std::optional<ResultSlots>(const HostCall&)> forceResult;
    // The world's answer to a call, its unread bytes patterned. A replay's answer, when `given`
    // (as the plug-in reads it), is what the plug-in gets, and the world still follows the call as
    // if it had answered so itself (a new prompt takes the given id, a new game text the given
    // handle), so that prompts, clips and outfit changes show as in a ride.
    SIM_API ResultSlots answer(const HostCall& call,
                               const std::optional<ResultSlots>& given = std::nullopt);
    // The game's part of a frame: the hold of the control fills shown prompts.
    SIM_API void endFrame();

    SIM_API void wear(std::uint32_t component, std::uint32_t category);
    SIM_API void wear(std::string_view componentName);  // one of the game's off-hand holsters
    SIM_API bool wears(std::uint32_t category) const;
    SIM_API bool wearsComponent(std::uint32_t component) const;
    SIM_API void holdSprint(bool held);
    SIM_API const GamePrompt* findPrompt(std::string_view text) const;
    SIM_API float horseDistance() const;
    SIM_API bool unlocked(std::string_view unlockName) const;
};

// The game text that createVarString gives for the index-th text made.
constexpr std::uint64_t gameTextHandle(std::size_t index) {
    return 0x00007FF600000000 + index;
}

SIM_API std::uint32_t leftHolsterCategory();
SIM_API std::uint32_t sprintControl();
// The category that the game gives a known component; 0 for one it does not know.
SIM_API std::uint32_t categoryOfComponent(std::uint32_t component);

}  // namespace sim
