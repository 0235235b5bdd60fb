// Load, frames and unload as the host and Windows drive them.
#include <gmock/gmock.h>

#include "src/holster/holster_prompts.h"
#include "tests/support/prompt_lookup.h"
#include "tests/support/scenario_fixture.h"
#include "tests/support/test_holster.h"
#include "tests/support/trace_view.h"

namespace {

using sim::HostCall;
using testing_support::ScenarioTest;

using PluginLifecycle = ScenarioTest;

// A trace of exactly one entry is what proves the second half of the name: a native called during
// the load would be a further entry.
TEST_F(PluginLifecycle, LoadingRegistersOneScriptAndCallsNoNative) {
    const HINSTANCE module = load();
    const auto& d = sim::gameDouble();
    ASSERT_EQ(d.trace.size(), 1u);
    EXPECT_EQ(d.trace[0].type, HostCall::Type::scriptRegister);
    EXPECT_EQ(d.trace[0].module, module);
    ASSERT_EQ(d.scripts.size(), 1u);
    EXPECT_EQ(d.scripts[0].module, module);
}

TEST_F(PluginLifecycle, ReadsTheStateFileOnlyOnceTheScriptRuns) {
    sim::writeStateFile("2779093147 1 1");
    load();
    sim::writeStateFile("5 0 0");  // what the first run must see
    // Puts the player on the horse's spot, a distance of zero, so that the very first frame is
    // within reach and a prompt can be offered.
    world().playerPosition = world().horsePosition;
    frames(1);
    // The second number of the file is the worn flag. Had the plug-in read 1 1 during the load, it
    // would have started as worn and not offered the retrieve prompt.
    EXPECT_TRUE(testing_support::promptWithText(world(), offhand::retrievePromptText).shown())
        << "started removed, from 5 0 0";
}

TEST_F(PluginLifecycle, EveryFrameEndsInAWaitOfZero) {
    load();
    EXPECT_EQ(sim::runFrames(3), 3);
    std::vector<std::uint32_t> waits;
    for (const HostCall& call : sim::gameDouble().trace) {
        if (call.type == HostCall::Type::scriptWait) {
            waits.push_back(call.waitTime);
        }
    }
    EXPECT_EQ(waits, (std::vector<std::uint32_t>{0, 0, 0}));
    // Together with the three waits above, this shows that no call follows the wait of the last
    // frame.
    EXPECT_EQ(sim::gameDouble().trace.back().type, HostCall::Type::scriptWait);
}

TEST_F(PluginLifecycle, UnloadingUnregistersTheSameModule) {
    const HINSTANCE module = load();
    sim::runFrames(2);
    unload();
    const auto& d = sim::gameDouble();
    // The unregistering is the last entry, so nothing is called after it.
    EXPECT_EQ(d.trace.back().type, HostCall::Type::scriptUnregister);
    EXPECT_EQ(d.trace.back().module, module);
    EXPECT_TRUE(d.scripts.empty());
}

TEST_F(PluginLifecycle, ARestartedScriptStartsOverFromTheStateFile) {
    sim::writeStateFile("2779093147 0 0");
    load();
    walkTo(11.0f);
    frames(2);
    EXPECT_TRUE(testing_support::promptWithText(world(), offhand::retrievePromptText).shown());

    sim::writeStateFile("2779093147 1 1");
    world().wear(testing_support::testHolster, sim::leftHolsterCategory());
    sim::restartScript();
    // Cleared so that the count below covers only the frame after the restart. Two registrations
    // there are one whole start-up: the remove prompt and the retrieve prompt.
    sim::gameDouble().trace.clear();
    frames(1);
    EXPECT_EQ(testing_support::countCalls("promptRegisterBegin"), 2) << "start-up ran again";
    // The world keeps the first run's prompts at 0 and 1, so the new pair is at 2 (remove) and 3
    // (retrieve), in the order of creation. The file now says worn, hence the remove prompt is the
    // one shown.
    ASSERT_EQ(world().prompts.size(), 4u);
    EXPECT_TRUE(world().prompts[2].shown()) << "the new remove prompt is offered";
    EXPECT_FALSE(world().prompts[3].shown());
}

}  // namespace
