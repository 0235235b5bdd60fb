// How the plug-in starts from each kind of state file.
#include <gtest/gtest.h>

#include "src/holster/component_scan.h"
#include "src/holster/holster_prompts.h"
#include "tests/support/prompt_lookup.h"
#include "tests/support/scenario_fixture.h"
#include "tests/support/test_holster.h"
#include "tests/support/trace_view.h"

namespace {

using namespace testing_support;
using sim::readStateFile;
using sim::writeStateFile;

using StartUp = ScenarioTest;

// No file: the removed state, kept from the first frame on; what is worn is still recorded
// first, and that is what a retrieve puts back. That frame's whole sequence is pinned with the
// frame model's in tests/plugin_and_model/.
TEST_F(StartUp, WithoutAStateFileStartsRemoved) {
    world().wear(testHolster, sim::leftHolsterCategory());
    load();
    EXPECT_EQ(frames(), std::nullopt) << "false equals false: nothing is written";
    const auto first = lastFrameText();
    EXPECT_EQ(callsOf(first, "promptRegisterEnd"), 2) << "the start-up makes both prompts";
    ASSERT_EQ(callsOf(first, "stripCategory"), 1) << "kept off from the first frame";
    EXPECT_LT(firstCallOf(first, "componentAtIndex"), firstCallOf(first, "stripCategory"))
        << "what is worn is recorded before it is taken off";
    EXPECT_FALSE(world().wears(sim::leftHolsterCategory()));
    EXPECT_FALSE(promptWithText(world(), offhand::retrievePromptText).shown()) << "far away";

    walkTo(11.0f);
    world().holdSprint(true);
    EXPECT_EQ(frames(4), "2779093147 1 0");
    EXPECT_TRUE(world().wearsComponent(testHolster));
    EXPECT_EQ(frames(), "2779093147 1 1");
}

TEST_F(StartUp, WithoutTheFolderNothingIsEverWritten) {
    std::filesystem::remove(offhand::holsterStateFolder);
    world().wear(testHolster, sim::leftHolsterCategory());
    load();
    walkTo(11.0f);
    world().holdSprint(true);
    frames(5);
    EXPECT_TRUE(world().wearsComponent(testHolster)) << "retrieved from memory";
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Unreadable: the worn state with no component until the scan sees a member.
TEST_F(StartUp, WithAnUnreadableStateFileStartsWornWithoutAComponent) {
    writeStateFile("garbage");
    load();
    walkTo(11.0f);
    EXPECT_EQ(frames(2), "garbage") << "true equals true: nothing is written";
    EXPECT_FALSE(testing_support::promptWithText(world(), offhand::removePromptText).shown())
        << "nothing worn to remove";
    EXPECT_FALSE(testing_support::promptWithText(world(), offhand::retrievePromptText).shown())
        << "worn: nothing to retrieve";
    EXPECT_EQ(countCalls("stripCategory"), 0);

    const char* member = offhand::offHandComponentNames.back();  // known to the game by name
    world().wear(member);
    world().holdSprint(true);
    frames(4);
    EXPECT_EQ(readStateFile(), std::to_string(sim::gameHash(member)) + " 0 1");
}

}  // namespace
