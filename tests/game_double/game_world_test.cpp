// The game double itself: the game's hash, and the hold of a control completing a shown prompt.
#include <gtest/gtest.h>

#include "sim/game_hash.h"
#include "sim/game_world.h"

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

}  // namespace
