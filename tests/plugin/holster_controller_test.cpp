// One frame of the controller at a time: the offer rules, the component scan, completion,
// and the synchronisation of the state file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>

#include "sim/call_format.h"
#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "sim/game_names.h"
#include "src/holster/component_scan.h"
#include "src/holster/holster_controller.h"
#include "tests/support/exact_float.h"
#include "tests/support/prompt_lookup.h"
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

    void forceDistance(float distance) {
        const std::uint64_t hash = nativeHash("distanceBetweenCoords");
        world().forceResult = [=](const sim::HostCall& call) -> std::optional<sim::ResultSlots> {
            if (call.hash != hash) {
                return std::nullopt;
            }
            return sim::ResultSlots{std::bit_cast<std::uint32_t>(distance), 0, 0};
        };
    }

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

// Pins the reach at 3.0 on purpose, with literal distances (3.0 and the next float up): a
// changed horseReach fails here, naming the distance.
TEST_F(HolsterControllerTest, OffersThePromptThatTheStateAndTheOutfitCallFor) {
    const float justAbove = std::nextafter(3.0f, 4.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        bool worn;
        bool wearing;
        float distance;
        bool remove;
        bool retrieve;
    };
    const Case cases[] = {
        {true, true, 2.9f, true, false},         {true, true, 3.0f, true, false},
        {true, true, justAbove, false, false},   {true, true, nan, true, false},
        {true, false, 2.9f, false, false},       {true, false, nan, false, false},
        {false, true, 2.9f, false, false},       {false, true, 3.0f, false, false},
        {false, false, 2.9f, false, true},       {false, false, 3.0f, false, true},
        {false, false, justAbove, false, false}, {false, false, nan, false, true},
    };
    for (const Case& c : cases) {
        sim::gameDouble().trace.clear();
        world().outfit.clear();
        if (c.wearing) {
            world().wear(holster, sim::leftHolsterCategory());
        }
        forceDistance(c.distance);
        HolsterState state{Hash{holster}, c.worn, c.worn};
        runHolsterFrame(state, prompts);
        const std::string what = "worn " + std::to_string(c.worn) + " wearing " +
                                 std::to_string(c.wearing) + " distance " + exactFloat(c.distance) +
                                 " (the reach pinned here: 3; horseReach " +
                                 exactFloat(horseReach) + ")";
        EXPECT_EQ(offered(prompts.removePrompt), c.remove) << what;
        EXPECT_EQ(offered(prompts.retrievePrompt), c.retrieve) << what;
        using testing_support::promptWithText;
        EXPECT_EQ(promptWithText(world(), removePromptText).shown(), c.remove) << what;
        EXPECT_EQ(promptWithText(world(), retrievePromptText).shown(), c.retrieve) << what;
        EXPECT_EQ(countCalls("promptHoldCompleted"), 2) << what;
    }
}

// Without a horse the game answers handle 0 with the origin and prompt group 0; nothing tests
// the handle, so the prompts go by the distance to the origin.
TEST_F(HolsterControllerTest, WithoutAHorseOffersByTheDistanceToWhatTheGameGivesForIt) {
    world().horse = 0;
    struct Case {
        bool worn;
        sim::Vec3 player;
        bool offered;
    };
    const Case cases[] = {
        {true, {1.0f, 2.0f, 0.0f}, true},
        {false, {1.0f, 2.0f, 0.0f}, true},
        {true, {3.0f, 0.0f, 0.0f}, true},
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

TEST_F(HolsterControllerTest, ScanRecordsTheMemberAtTheHighestIndex) {
    const std::uint32_t category = sim::leftHolsterCategory();
    const std::uint32_t named = sim::gameHash(offHandComponentNames.back());
    const auto constant = static_cast<std::uint32_t>(offHandComponentHashes.back());
    struct Case {
        const char* what;
        std::vector<std::uint32_t> outfit;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"members at 2 and 5", {1, 2, holster, 4, 5, named, 7}, named},
        {"only a constant member", {1, constant, 3}, constant},
        {"between two members, no member", {0x359EFAD2}, 555},
        {"no member at all", {1, 2, 3}, 555},
    };
    for (const Case& c : cases) {
        world().outfit.clear();
        for (std::uint32_t component : c.outfit) {
            world().outfit.push_back({component, category});
        }
        HolsterState state{Hash{555}, true, true};
        runHolsterFrame(state, prompts);
        EXPECT_EQ(state.holsterComponent, Hash{c.expected}) << c.what;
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

TEST_F(HolsterControllerTest, ScanHashesTheNamesUpToTheFirstMatch) {
    world().outfit = {{sim::gameHash(offHandComponentNames.front()), sim::leftHolsterCategory()},
                      {0x359EFAD2, sim::leftHolsterCategory()}};
    HolsterState state{Hash{0}, true, true};
    runHolsterFrame(state, prompts);
    // One name for the first component, all of them for the second, and "holsters_left" once.
    EXPECT_EQ(countCalls("hashOfName"), 1 + 1 + static_cast<int>(offHandComponentNames.size()));
    const auto calls = sim::nativeCalls(nativeHash("componentAtIndex"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]->args.at(1), 0u);
    EXPECT_EQ(calls[1]->args.at(1), 1u);
    EXPECT_EQ(calls[0]->args.at(3), calls[0]->args.at(4)) << "one scratch slot, twice";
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

TEST_F(HolsterControllerTest, ScanAsksForNoComponentWhenTheCountIsNotPositive) {
    world().wear(holster, sim::leftHolsterCategory());
    for (std::int32_t count : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        sim::gameDouble().trace.clear();
        const std::uint64_t countHash = nativeHash("componentCount");
        world().forceResult = [=](const sim::HostCall& call) -> std::optional<sim::ResultSlots> {
            if (call.hash != countHash) {
                return std::nullopt;
            }
            return sim::ResultSlots{static_cast<std::uint32_t>(count), 0, 0};
        };
        HolsterState state{Hash{555}, true, true};
        runHolsterFrame(state, prompts);
        EXPECT_EQ(countCalls("componentCount"), 1) << count;
        EXPECT_EQ(countCalls("componentAtIndex"), 0) << count;
        EXPECT_EQ(state.holsterComponent, Hash{555u}) << count;
    }
}

TEST_F(HolsterControllerTest, NoScanWhileNothingOfTheCategoryIsWorn) {
    world().outfit = {{holster, 0x12345678}};
    HolsterState state{Hash{0}, true, true};
    runHolsterFrame(state, prompts);
    EXPECT_EQ(countCalls("componentCount"), 0);
    EXPECT_EQ(state.holsterComponent, Hash{0u});
}

TEST_F(HolsterControllerTest, BothCompletionsInOneFrameEndWorn) {
    world().wear(holster, sim::leftHolsterCategory());
    world().playerPosition = world().horsePosition;
    const std::uint64_t completed = nativeHash("promptHoldCompleted");
    world().forceResult = [=](const sim::HostCall& call) -> std::optional<sim::ResultSlots> {
        return call.hash == completed ? std::optional<sim::ResultSlots>({1, 0, 0}) : std::nullopt;
    };
    HolsterState state{Hash{holster}, true, true};
    runHolsterFrame(state, prompts);
    EXPECT_EQ(state, (HolsterState{Hash{holster}, true, true}));
    EXPECT_EQ(readStateFile(), "2779093147 1 1");
    EXPECT_EQ(countCalls("removeOutfitItem"), 1);
    EXPECT_EQ(countCalls("applyOutfitItem"), 1);
    EXPECT_EQ(countCalls("stripCategory"), 0) << "the frame ends worn: nothing is kept off";

    // The order within the frame: remove, then retrieve.
    const auto trace = testing_support::traceText();
    const auto removeAt =
        std::ranges::find(trace, "removeOutfitItem(257, " + sim::hashName(holster) + ", 0, 0)");
    const auto applyAt =
        std::ranges::find(trace, "applyOutfitItem(257, " + sim::hashName(holster) + ", 0, 0, 0)");
    EXPECT_LT(removeAt - trace.begin(), applyAt - trace.begin());

    sim::gameDouble().trace.clear();
    std::filesystem::remove(sim::statePath);
    world().forceResult = nullptr;
    runHolsterFrame(state, prompts);
    EXPECT_FALSE(readStateFile().has_value()) << "the next frame writes nothing";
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
