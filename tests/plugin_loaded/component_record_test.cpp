// The game's record of each component in the scan, as long as the most that any public caller
// of componentAtIndex makes room for: a whole remove and retrieve at the horse, every frame's
// scan with a 128-byte record written through the fourth argument, leave the plug-in whole.
#include <gtest/gtest.h>

#include "tests/support/scenario_fixture.h"

namespace {

using ComponentRecord = testing_support::ScenarioTest;

TEST_F(ComponentRecord, OfTheLongestKnownSizeLeavesRemoveAndRetrieveAsTheyAre) {
    world().componentRecordBytes = 128;
    sim::writeStateFile("2779093147 1 1");
    world().wear(0x12345678, 0x9ABCDEF0);  // something else first: two indices per scan
    world().wear(0xA5A5989B, sim::leftHolsterCategory());
    load();

    walkWithinReach();
    world().holdSprint(true);
    EXPECT_EQ(frames(4), "2779093147 0 1");
    EXPECT_FALSE(world().wearsComponent(0xA5A5989B));
    world().holdSprint(false);
    EXPECT_EQ(frames(), "2779093147 0 0");

    world().holdSprint(true);
    EXPECT_EQ(frames(4), "2779093147 1 0");
    EXPECT_TRUE(world().wearsComponent(0xA5A5989B)) << "the component the scan noted";
    world().holdSprint(false);
    EXPECT_EQ(frames(2), "2779093147 1 1");
}

}  // namespace
