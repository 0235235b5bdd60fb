// How the game double answers each native and what each one changes in its world.
#include "sim/game_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "sim/call_format.h"
#include "sim/game_names.h"
#include "sim/native_catalogue.h"

namespace sim {
namespace {

// Bytes of a result that the plug-in must not read carry a pattern, so that a reader that
// takes eight bytes for a four-byte result sees garbage.
constexpr std::uint64_t unusedBits = 0xDEADBEEF00000000;
constexpr std::uint64_t unusedSlot = 0xDEADBEEFDEADBEEF;

ResultSlots word(std::uint32_t value) {
    return {unusedBits | value, unusedSlot, unusedSlot};
}
ResultSlots word(std::int32_t value) {
    return word(static_cast<std::uint32_t>(value));
}
ResultSlots word(bool value) {
    return word(static_cast<std::uint32_t>(value ? 1 : 0));
}
ResultSlots word(float value) {
    return word(std::bit_cast<std::uint32_t>(value));
}
ResultSlots position(const Vec3& p) {
    return {unusedBits | std::bit_cast<std::uint32_t>(p.x),
            unusedBits | std::bit_cast<std::uint32_t>(p.y),
            unusedBits | std::bit_cast<std::uint32_t>(p.z)};
}

std::int32_t i32(const HostCall& call, std::size_t i) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(call.args.at(i)));
}
std::uint32_t u32(const HostCall& call, std::size_t i) {
    return static_cast<std::uint32_t>(call.args.at(i));
}
float f32(const HostCall& call, std::size_t i) {
    return std::bit_cast<float>(u32(call, i));
}

}  // namespace

std::uint64_t gameTextHandle(std::size_t index) {
    return gameTextBase + index;
}

std::uint32_t leftHolsterCategory() {
    return gameHash("holsters_left");
}
std::uint32_t sprintControl() {
    return gameHash("INPUT_SPRINT");
}

std::uint32_t categoryOfComponent(std::uint32_t component) {
    const bool named = std::ranges::any_of(
        offHandHolsterNames, [&](std::string_view name) { return gameHash(name) == component; });
    return named || std::ranges::find(offHandHolsterHashes, component) !=
                        std::end(offHandHolsterHashes)
               ? leftHolsterCategory()
               : 0;
}

void GameWorld::wear(std::uint32_t component, std::uint32_t category) {
    if (!wearsComponent(component)) {
        outfit.push_back({component, category});
    }
}

void GameWorld::wear(std::string_view componentName) {
    const std::uint32_t component = gameHash(componentName);
    wear(component, categoryOfComponent(component));
}

bool GameWorld::wears(std::uint32_t category) const {
    return std::ranges::any_of(outfit, [&](const OutfitItem& i) { return i.category == category; });
}

bool GameWorld::wearsComponent(std::uint32_t component) const {
    return std::ranges::any_of(outfit,
                               [&](const OutfitItem& i) { return i.component == component; });
}

void GameWorld::holdSprint(bool held) {
    heldControl = held ? sprintControl() : 0;
}

const GamePrompt* GameWorld::findPrompt(std::string_view text) const {
    const auto it = std::ranges::find(prompts, text, &GamePrompt::text);
    return it == prompts.end() ? nullptr : &*it;
}

float GameWorld::horseDistance() const {
    const Vec3 h = horse != 0 ? horsePosition : Vec3{};
    return std::hypot(playerPosition.x - h.x, playerPosition.y - h.y);
}

bool GameWorld::unlocked(std::string_view unlockName) const {
    const auto it = unlocks.find(gameHash(unlockName));
    return it != unlocks.end() && it->second;
}

void GameWorld::takeOff(const std::function<bool(const OutfitItem&)>& which, std::string_view how) {
    for (const OutfitItem& item : outfit) {
        if (which(item)) {
            changes.push_back(hashName(item.component) + " " + std::string(how));
        }
    }
    std::erase_if(outfit, which);
}

void GameWorld::endFrame() {
    if (heldControl == 0) {
        holdSpent = false;
    }
    bool completedNow = false;
    for (GamePrompt& prompt : prompts) {
        prompt.completed = false;
        if (!prompt.shown() || holdSpent || prompt.control != heldControl) {
            prompt.holdProgress = 0;
            continue;
        }
        if (++prompt.holdProgress >= holdFramesToComplete) {
            prompt.completed = true;
            prompt.holdProgress = 0;
            completedNow = true;
        }
    }
    holdSpent = holdSpent || completedNow;
}

ResultSlots GameWorld::answer(const HostCall& call) {
    if (forceResult) {
        if (const auto forced = forceResult(call)) {
            return *forced;
        }
    }
    const std::optional<ResultSlots> given = givenResult ? givenResult(call) : std::nullopt;
    const ResultSlots own = follow(call, given);
    return given.value_or(own);
}

ResultSlots GameWorld::follow(const HostCall& call, const std::optional<ResultSlots>& given) {
    const NativeInfo* native = findNative(call.hash);
    if (native == nullptr) {
        return {};
    }
    const std::string_view name = native->name;
    auto promptById = [&](std::int32_t id) -> GamePrompt* {
        const auto it = std::ranges::find(prompts, id, &GamePrompt::id);
        return it == prompts.end() ? nullptr : &*it;
    };
    auto entityPosition = [&](std::int32_t entity) {
        if (entity == player) {
            return playerPosition;
        }
        return entity == horse && horse != 0 ? horsePosition : Vec3{};
    };

    if (name == "hashOfName") {
        return word(gameHash(call.strings.at(0)));
    }
    if (name == "playerPed") {
        return word(player);
    }
    if (name == "playerHorse") {
        return word(horse);
    }
    if (name == "entityCoords") {
        return position(entityPosition(i32(call, 0)));
    }
    if (name == "distanceBetweenCoords") {
        const float dx = f32(call, 0) - f32(call, 3);
        const float dy = f32(call, 1) - f32(call, 4);
        const float dz = i32(call, 6) != 0 ? f32(call, 2) - f32(call, 5) : 0.0f;
        return word(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    if (name == "promptGroupOfEntity") {
        return word(i32(call, 0) == horse && horse != 0 ? horseGroup : 0);
    }
    if (name == "isWearingCategory") {
        return word(i32(call, 0) == player && wears(u32(call, 1)));
    }
    if (name == "variationRefreshBlocked") {
        return word(refreshBlocked);
    }
    if (name == "componentCount") {
        return word(i32(call, 0) == player ? static_cast<std::int32_t>(outfit.size()) : 0);
    }
    if (name == "componentAtIndex") {
        const std::int32_t index = i32(call, 1);
        if (i32(call, 0) != player || index < 0 || index >= std::ssize(outfit)) {
            return word(0u);
        }
        // The game fills the caller's two scratch slots.
        const std::uint64_t category = outfit[static_cast<std::size_t>(index)].category;
        std::memcpy(reinterpret_cast<void*>(call.args.at(3)), &category, sizeof category);
        std::memcpy(reinterpret_cast<void*>(call.args.at(4)), &category, sizeof category);
        return word(outfit[static_cast<std::size_t>(index)].component);
    }
    if (name == "promptRegisterBegin") {
        GamePrompt prompt;
        prompt.id = given ? static_cast<std::int32_t>((*given)[0]) : nextPromptId++;
        prompts.push_back(prompt);
        return word(prompt.id);
    }
    if (name == "createVarString") {
        gameTexts.push_back(call.strings.at(1) == "LITERAL_STRING" ? call.strings.at(2) : "");
        gameTextHandles.push_back(given ? (*given)[0] : gameTextHandle(gameTexts.size() - 1));
        return {gameTextHandles.back(), unusedSlot, unusedSlot};
    }
    if (name == "promptHoldCompleted") {
        const GamePrompt* prompt = promptById(i32(call, 0));
        return word(prompt != nullptr && prompt->completed);
    }
    if (name == "animDictExists") {
        return word(animDictionaries.contains(call.strings.at(0)));
    }

    // Natives without a result: their effect on the world.
    if (GamePrompt* prompt = name.starts_with("prompt") ? promptById(i32(call, 0)) : nullptr) {
        if (name == "promptSetControlAction") {
            prompt->control = u32(call, 1);
        } else if (name == "promptSetText") {
            const auto handle = std::ranges::find(gameTextHandles, call.args.at(1));
            prompt->text =
                handle == gameTextHandles.end()
                    ? ""
                    : gameTexts[static_cast<std::size_t>(handle - gameTextHandles.begin())];
        } else if (name == "promptSetStandardMode") {
            prompt->mode = i32(call, 1);
        } else if (name == "promptRegisterEnd") {
            prompt->registered = true;
        } else if (name == "promptSetPriority") {
            prompt->priority = i32(call, 1);
        } else if (name == "promptSetGroup") {
            prompt->group = i32(call, 1);
        } else if (name == "promptSetEnabled") {
            prompt->enabled = call.args.at(1) != 0;
        } else if (name == "promptSetVisible") {
            prompt->visible = call.args.at(1) != 0;
        }
    } else if (name == "requestAnimDict") {
        requestedDictionaries.push_back(call.strings.at(0));
    } else if (name == "playAnim") {
        clipsPlayed.push_back({i32(call, 0), call.strings.at(1), call.strings.at(2)});
        changes.push_back("clip \"" + call.strings.at(2) + "\" played");
    } else if (name == "removeOutfitItem" && i32(call, 0) == player) {
        takeOff([&](const OutfitItem& i) { return i.component == u32(call, 1); }, "removed");
    } else if (name == "applyOutfitItem" && i32(call, 0) == player && u32(call, 1) != 0) {
        if (!wearsComponent(u32(call, 1))) {
            wear(u32(call, 1), categoryOfComponent(u32(call, 1)));
            changes.push_back(hashName(u32(call, 1)) + " put on");
        }
    } else if (name == "stripCategory" && i32(call, 0) == player) {
        takeOff([&](const OutfitItem& i) { return i.category == u32(call, 1); }, "stripped");
    } else if (name == "setUnlocked") {
        const bool on = call.args.at(1) != 0;
        const auto [it, added] = unlocks.try_emplace(u32(call, 0), !on);
        if (added || it->second != on) {
            changes.push_back(hashName(u32(call, 0)) + (on ? " on" : " off"));
        }
        it->second = on;
    } else if (name == "updatePedVariation") {
        ++variationUpdates;
    } else if (name == "finishOutfitChange") {
        ++outfitChangesFinished;
    }
    return {unusedSlot, unusedSlot, unusedSlot};
}

}  // namespace sim
