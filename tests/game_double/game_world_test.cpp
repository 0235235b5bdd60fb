// The game double itself: the game's hash, the hold of a control completing a shown prompt, and
// the record the game writes in the component scan.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "sim/game_hash.h"
#include "sim/game_world.h"
#include "src/host/native_catalogue.h"

namespace {

TEST(GameDoubleHash, IsTheGamesOneAtATimeHashOfTheLowerCasedName) {
    EXPECT_EQ(sim::gameHash(""), 0u);
    EXPECT_EQ(sim::gameHash("weapon_pistol"), 0x1B06D571u);
    EXPECT_EQ(sim::gameHash("WEAPON_PISTOL"), 0x1B06D571u);
    EXPECT_EQ(sim::gameHash("player"), 0x6F0783F5u);
}

TEST(GameDoubleHold, CompletesAShownPromptOnceAfterTheHoldTime) {
    sim::GameWorld world;
    world.holdFramesToComplete = 2;
    sim::GamePrompt prompt;
    prompt.id = 1;
    prompt.registered = true;
    prompt.control = sim::sprintControl();
    world.prompts.push_back(prompt);
    world.holdSprint(true);

    std::vector<bool> completed;
    for (int frame = 0; frame < 4; ++frame) {
        world.endFrame();
        completed.push_back(world.prompts[0].completed);
    }
    EXPECT_EQ(completed, (std::vector<bool>{false, true, false, false}))
        << "a spent hold does not complete again until it is let go";

    world.holdSprint(false);
    world.endFrame();
    world.holdSprint(true);
    world.endFrame();
    world.endFrame();
    EXPECT_TRUE(world.prompts[0].completed);

    world.prompts[0].visible = false;
    world.holdSprint(false);
    world.endFrame();
    world.holdSprint(true);
    for (int frame = 0; frame < 3; ++frame) {
        world.endFrame();
        EXPECT_FALSE(world.prompts[0].completed) << "a hidden prompt does not fill";
    }
}

// The record is as long as the world says, so that a caller's room for it can be tried: not a
// byte more, the category in its first word as in the fifth argument's slot.
TEST(GameDoubleComponentRecord, FillsAsManyBytesAsTheWorldSays) {
    sim::GameWorld world;
    world.wear(0xA5A5989B, sim::leftHolsterCategory());
    for (const std::size_t bytes : {std::size_t{8}, std::size_t{24}, std::size_t{128}}) {
        world.componentRecordBytes = bytes;
        std::array<unsigned char, 136> record{};
        std::uint64_t fifth = 0;
        sim::HostCall call;
        call.hash = offhand::natives::componentAtIndex.hash;
        call.args = {static_cast<std::uint64_t>(world.player), 0, 1,
                     reinterpret_cast<std::uintptr_t>(record.data()),
                     reinterpret_cast<std::uintptr_t>(&fifth)};
        EXPECT_EQ(static_cast<std::uint32_t>(world.answer(call)[0]), 0xA5A5989Bu);
        std::uint64_t first = 0;
        std::memcpy(&first, record.data(), sizeof first);
        EXPECT_EQ(first, sim::leftHolsterCategory()) << bytes;
        EXPECT_EQ(fifth, sim::leftHolsterCategory()) << bytes;
        for (std::size_t i = sizeof first; i < record.size(); ++i) {
            EXPECT_EQ(record[i], i < bytes ? 0xA5 : 0) << bytes << " bytes, at " << i;
        }
    }
}

// What the plug-in does not read of a result carries a pattern, by the result's kind, the
// world's own answers and a replay's given ones alike: a reader of too many bytes sees it.
TEST(GameDoubleAnswer, BytesThePlugInDoesNotReadCarryThePattern) {
    constexpr std::uint64_t unused = 0xDEADBEEFDEADBEEF;
    constexpr std::uint64_t high = 0xDEADBEEF00000000;
    sim::GameWorld world;
    world.playerPosition = {1.0f, 2.0f, 3.0f};
    const auto call = [](const offhand::NativeInfo& native, std::vector<std::uint64_t> args) {
        sim::HostCall made;
        made.hash = native.hash;
        made.args = std::move(args);
        made.strings.resize(made.args.size());
        return made;
    };
    const auto one = std::bit_cast<std::uint32_t>(1.0f);
    const auto two = std::bit_cast<std::uint32_t>(2.0f);
    const auto three = std::bit_cast<std::uint32_t>(3.0f);
    namespace n = offhand::natives;
    const std::uint64_t player = static_cast<std::uint32_t>(world.player);
    struct Case {
        const char* what;
        sim::HostCall call;
        std::optional<sim::ResultSlots> given;
        sim::ResultSlots expected;
    } cases[] = {
        {"an entity", call(n::playerPed, {}), {}, {high | player, unused, unused}},
        {"a position",
         call(n::entityCoords, {player, 1, 0}),
         {},
         {high | one, high | two, high | three}},
        {"a game text, whole",
         call(n::createVarString, {10, 0, 0}),
         {},
         {sim::gameTextHandle(0), unused, unused}},
        {"no result", call(n::finishOutfitChange, {player}), {}, {unused, unused, unused}},
        {"a given boolean",
         call(n::variationRefreshBlocked, {}),
         sim::ResultSlots{7, 0, 0},
         {high | 7, unused, unused}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(world.answer(c.call, c.given), c.expected) << c.what;
    }
}

}  // namespace
