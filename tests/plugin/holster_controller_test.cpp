// One frame of the controller at a time, in what the frame model has no counterpart for: no
// horse, every member of the set and its neighbours, the game's record of a component, a
// completion while withdrawn, the synchronisation of the state file. The offer rule, the scan's
// cases and both completions in one frame are in tests/plugin_and_model/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "sim/game_names.h"
#include "src/holster/component_scan.h"
#include "src/holster/holster_controller.h"
#include "tests/support/exact_float.h"
#include "tests/support/test_holster.h"
#include "tests/support/trace_view.h"

namespace {

using namespace offhand;
using sim::readStateFile;
using testing_support::countCalls;
using testing_support::exactFloat;
using testing_support::nativeHash;

constexpr std::uint32_t holster = testing_support::testHolster;

class HolsterControllerTest : public testing::Test {
  protected:
    void SetUp() override {
        sim::resetGameDouble();
        prompts = createHolsterPrompts();
        sim::gameDouble().trace.clear();
    }
    void TearDown() override { sim::resetGameDouble(); }
    sim::GameWorld& world() { return sim::gameDouble().world; }

    // The calls of one prompt operation on the given prompt id in the trace.
    int callsFor(std::string_view native, HoldPrompt prompt, std::uint64_t second) {
        int count = 0;
        for (const sim::HostCall* call : sim::nativeCalls(nativeHash(native))) {
            count += call->args.at(0) == argSlot(prompt) && call->args.at(1) == second;
        }
        return count;
    }
    bool offered(HoldPrompt prompt) {
        const int groups =
            callsFor("promptSetGroup", prompt, static_cast<std::uint32_t>(world().horseGroup));
        const int shows = callsFor("promptSetVisible", prompt, 1);
        const int hides = callsFor("promptSetVisible", prompt, 0);
        EXPECT_EQ(shows + hides, 1) << "exactly one of offer and withdraw per prompt and frame";
        EXPECT_EQ(groups, shows);
        return shows == 1;
    }

    sim::GameFolder folder;
    HolsterPrompts prompts;
};

// Without a horse the game answers handle 0 with the origin and prompt group 0; nothing tests
// the handle, so the prompts go by the distance to the origin: half the reach off the axis, and
// the reach itself (the reach's pins are the hand-worked offer table's).
TEST_F(HolsterControllerTest, WithoutAHorseOffersByTheDistanceToWhatTheGameGivesForIt) {
    world().horse = 0;
    struct Case {
        bool worn;
        sim::Vec3 player;
        bool offered;
    };
    const sim::Vec3 halfTheReach = {0.3f * horseReach, 0.4f * horseReach, 0.0f};
    const Case cases[] = {
        {true, halfTheReach, true},
        {false, halfTheReach, true},
        {true, {horseReach, 0.0f, 0.0f}, true},
        {true, {10.0f, 0.0f, 0.0f}, false},  // where the horse was
        {false, {10.0f, 0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        sim::gameDouble().trace.clear();
        world().outfit.clear();
        if (c.worn) {
            world().wear(holster, sim::leftHolsterCategory());
        }
        world().playerPosition = c.player;
        HolsterState state{Hash{holster}, c.worn, c.worn};
        runHolsterFrame(state, prompts);
        const HoldPrompt prompt = c.worn ? prompts.removePrompt : prompts.retrievePrompt;
        const std::string what = "worn " + std::to_string(c.worn) + " at x " +
                                 exactFloat(c.player.x) + " y " + exactFloat(c.player.y);
        EXPECT_EQ(callsFor("promptSetVisible", prompt, 1), c.offered ? 1 : 0) << what;
        EXPECT_EQ(callsFor("promptSetGroup", prompt, 0), c.offered ? 1 : 0) << what;
        EXPECT_EQ(countCalls("promptSetGroup"), c.offered ? 1 : 0) << what;
    }
}

// Every one of the twenty members, worn alone, is recorded; a hash next to one is not.
TEST_F(HolsterControllerTest, ScanKnowsEveryMemberOfTheSetAndNothingNextToOne) {
    std::set<std::uint32_t> members(std::begin(sim::offHandHolsterHashes),
                                    std::end(sim::offHandHolsterHashes));
    for (std::string_view name : sim::offHandHolsterNames) {
        members.insert(sim::gameHash(name));
    }
    ASSERT_EQ(members.size(), offHandComponentNames.size() + offHandComponentHashes.size())
        << "two members of the set share a hash";
    std::set<std::uint32_t> neighbours;
    for (std::uint32_t member : members) {
        for (std::uint32_t near : {member - 2, member - 1, member + 1, member + 2}) {
            if (!members.contains(near)) {
                neighbours.insert(near);
            }
        }
    }
    auto recorded = [&](std::uint32_t component) {
        world().outfit = {{component, sim::leftHolsterCategory()}};
        HolsterState state{Hash{555}, true, true};
        runHolsterFrame(state, prompts);
        return static_cast<std::uint32_t>(state.holsterComponent);
    };
    for (std::uint32_t member : members) {
        EXPECT_EQ(recorded(member), member) << std::hex << member;
    }
    for (std::uint32_t near : neighbours) {
        EXPECT_EQ(recorded(near), 555u) << std::hex << near;
    }
}

// Public callers of componentAtIndex differ on what the game writes through its fourth argument,
// up to 128 bytes: the scan gives it sixteen words, zeroed at the start of each scan and left
// between indices, and reads none of them.
TEST_F(HolsterControllerTest, ScanGivesTheGamesRecordSixteenWordsZeroedOncePerScan) {
    using Record = std::array<std::uint64_t, 16>;
    world().outfit = {{holster, sim::leftHolsterCategory()}, {0x12345678, 0}};
    std::vector<Record> seen;
    const std::uint64_t atIndex = nativeHash("componentAtIndex");
    world().forceResult = [&](const sim::HostCall& call) -> std::optional<sim::ResultSlots> {
        if (call.hash != atIndex) {
            return std::nullopt;
        }
        EXPECT_EQ(call.args.at(3), call.args.at(4)) << "one record, twice";
        auto* record = reinterpret_cast<std::uint64_t*>(call.args.at(3));
        seen.emplace_back();
        std::copy_n(record, seen.back().size(), seen.back().begin());
        std::fill_n(record, seen.back().size(), 0xA5A5A5A5A5A5A5A5 + seen.size());
        return sim::ResultSlots{call.args.at(1) == 0 ? holster : 0x12345678u, 0, 0};
    };
    HolsterState state{Hash{0}, true, true};
    runHolsterFrame(state, prompts);
    runHolsterFrame(state, prompts);
    Record afterFirst;
    afterFirst.fill(0xA5A5A5A5A5A5A5A5 + 1);
    Record afterThird;
    afterThird.fill(0xA5A5A5A5A5A5A5A5 + 3);
    EXPECT_THAT(seen, testing::ElementsAre(Record{}, afterFirst, Record{}, afterThird));
    EXPECT_EQ(state.holsterComponent, Hash{holster}) << "the record does not change the scan";
}

TEST_F(HolsterControllerTest, ACompletionWhileWithdrawnStillRemoves) {
    world().wear(holster, sim::leftHolsterCategory());
    world().playerPosition = {50.0f, 0.0f, 0.0f};
    const std::uint64_t completed = nativeHash("promptHoldCompleted");
    const std::uint64_t removeId = argSlot(prompts.removePrompt);
    world().forceResult = [=](const sim::HostCall& call) -> std::optional<sim::ResultSlots> {
        if (call.hash == completed && call.args.at(0) == removeId) {
            return sim::ResultSlots{1, 0, 0};
        }
        return std::nullopt;
    };
    HolsterState state{Hash{holster}, true, true};
    runHolsterFrame(state, prompts);
    EXPECT_FALSE(offered(prompts.removePrompt));
    EXPECT_EQ(state, (HolsterState{Hash{holster}, false, true}));
    EXPECT_EQ(countCalls("stripCategory"), 1) << "the removal's frame already keeps it off";
    EXPECT_FALSE(world().wears(sim::leftHolsterCategory()));
}

TEST_F(HolsterControllerTest, WritesTheFileWhenTheWornFlagChangedSinceTheLastFrame) {
    HolsterState state{Hash{holster}, false, true};
    runHolsterFrame(state, prompts);
    EXPECT_EQ(state.previousWorn, false);
    EXPECT_EQ(readStateFile(), "2779093147 0 0");

    std::filesystem::remove(sim::statePath);
    runHolsterFrame(state, prompts);
    EXPECT_FALSE(readStateFile().has_value()) << "equal flags write nothing";
}

}  // namespace
