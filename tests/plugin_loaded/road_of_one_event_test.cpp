// The player walks up to the horse wearing the off-hand holster, holds sprint until it is off,
// then holds sprint again until it is back: the file, the prompts and the outfit after each
// step, and what each step's frame does. The frames' whole sequences are pinned with the frame
// model's in tests/plugin_and_model/, and the ride's in the checked-in recording.
#include <gtest/gtest.h>

#include "sim/call_format.h"
#include "src/holster/holster_prompts.h"
#include "tests/support/prompt_lookup.h"
#include "tests/support/scenario_fixture.h"
#include "tests/support/test_holster.h"
#include "tests/support/trace_view.h"

namespace {

using namespace testing_support;
using sim::readStateFile;
using sim::writeStateFile;

using RoadOfOneEvent = ScenarioTest;

TEST_F(RoadOfOneEvent, RemoveAndRetrieveAtTheHorse) {
    const std::string holster = sim::hashName(testHolster);
    writeStateFile("2779093147 1 1");
    world().wear(testHolster, sim::leftHolsterCategory());
    world().unlocks[sim::gameHash("SP_WEAPON_DUALWIELD")] = true;
    load();

    // Far from the horse: nothing is offered, nothing is written and nothing is taken off.
    EXPECT_EQ(frames(), "2779093147 1 1");
    EXPECT_EQ(callsOf(lastFrameText(), "componentAtIndex"), 1) << "the worn holster is scanned";
    EXPECT_EQ(callsOf(lastFrameText(), "promptSetGroup"), 0);
    EXPECT_EQ(callsOf(lastFrameText(), "stripCategory"), 0);
    EXPECT_FALSE(testing_support::promptWithText(world(), offhand::removePromptText).shown());

    // Within reach: the remove prompt is offered; the player holds sprint for three frames.
    walkWithinReach();
    world().holdSprint(true);
    EXPECT_EQ(frames(3), "2779093147 1 1");
    EXPECT_EQ(callsOf(lastFrameText(), "removeOutfitItem"), 0) << "not yet complete";
    EXPECT_TRUE(testing_support::promptWithText(world(), offhand::removePromptText).shown());

    // The hold completes: the holster comes off and the category is stripped in the same frame.
    EXPECT_EQ(frames(), "2779093147 0 1");
    const auto removal = lastFrameText();
    ASSERT_EQ(callsOf(removal, "removeOutfitItem"), 1);
    EXPECT_EQ(removal.at(firstCallOf(removal, "removeOutfitItem")),
              "removeOutfitItem(257, " + holster + ", 0, 0)");
    EXPECT_LT(firstCallOf(removal, "removeOutfitItem"), firstCallOf(removal, "stripCategory"));
    EXPECT_FALSE(world().wearsComponent(testHolster));
    EXPECT_FALSE(world().unlocked("SP_WEAPON_DUALWIELD"));
    world().holdSprint(false);

    // The next frame synchronises the file; the retrieve prompt is offered from now on.
    EXPECT_EQ(frames(), "2779093147 0 0");
    EXPECT_EQ(callsOf(lastFrameText(), "stripCategory"), 1) << "kept off";
    EXPECT_TRUE(testing_support::promptWithText(world(), offhand::retrievePromptText).shown());
    EXPECT_FALSE(testing_support::promptWithText(world(), offhand::removePromptText).shown());

    // The game puts the holster back on by itself: it is taken off again in that frame.
    world().wear(testHolster, sim::leftHolsterCategory());
    EXPECT_EQ(frames(), "2779093147 0 0");
    EXPECT_FALSE(world().wears(sim::leftHolsterCategory()));
    EXPECT_FALSE(testing_support::promptWithText(world(), offhand::retrievePromptText).shown());

    // Hold sprint again until the retrieve prompt completes.
    world().holdSprint(true);
    EXPECT_EQ(frames(3), "2779093147 0 0");
    EXPECT_EQ(frames(), "2779093147 1 0");
    const auto retrieval = lastFrameText();
    ASSERT_EQ(callsOf(retrieval, "applyOutfitItem"), 1);
    EXPECT_EQ(retrieval.at(firstCallOf(retrieval, "applyOutfitItem")),
              "applyOutfitItem(257, " + holster + ", 0, 0, 0)");
    EXPECT_EQ(callsOf(retrieval, "stripCategory"), 0) << "worn again: nothing is kept off";
    EXPECT_TRUE(world().wearsComponent(testHolster));
    EXPECT_TRUE(world().unlocked("SP_WEAPON_DUALWIELD"));
    world().holdSprint(false);

    EXPECT_EQ(frames(), "2779093147 1 1");
    EXPECT_TRUE(testing_support::promptWithText(world(), offhand::removePromptText).shown());

    // Walking away withdraws both prompts; nothing more is written.
    walkTo(30.0f);
    EXPECT_EQ(frames(5), "2779093147 1 1");
    EXPECT_FALSE(testing_support::promptWithText(world(), offhand::removePromptText).shown());
    EXPECT_FALSE(testing_support::promptWithText(world(), offhand::retrievePromptText).shown());
}

}  // namespace
