// The remove, retrieve and keep-removed actions on their own: which ped each call is given (the
// frame's sample, or a fresh playerPed), the outfit and unlock as the game then has them, and the
// state file as each call finds it. Their whole sequences, within frames, are pinned with the
// frame model's in tests/plugin_and_model/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "sim/call_format.h"
#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "src/holster/holster_actions.h"
#include "src/host/native_catalogue.h"
#include "src/persistence/holster_state_file.h"
#include "tests/support/test_holster.h"
#include "tests/support/trace_view.h"

namespace {

using namespace offhand;
using sim::readStateFile;
using sim::writeStateFile;
using testing::IsEmpty;

constexpr const char* removeDictionary =
    "mech_inventory@equip@fallback@base@unarmed@dual_shortarms_lhip";
constexpr const char* retrieveDictionary = "mech_inventory@equip@fallback@base@unarmed@lhip";
constexpr std::uint32_t holster = testing_support::testHolster;

using FileAtCall = std::pair<std::string, std::string>;

// The state file's content as each native call finds it, and `freshPed` as the answer to every
// playerPed call.
std::shared_ptr<std::vector<FileAtCall>> watchFileAtEachCall(std::int32_t freshPed) {
    auto seen = std::make_shared<std::vector<FileAtCall>>();
    sim::gameDouble().world.forceResult = [seen, freshPed](const sim::HostCall& call) {
        seen->emplace_back(std::string(offhand::findNativeInfo(call.hash)->name),
                           readStateFile().value_or("no file"));
        std::optional<sim::ResultSlots> answer;
        if (call.isNative(testing_support::nativeHash("playerPed"))) {
            answer = sim::ResultSlots{static_cast<std::uint32_t>(freshPed), 0, 0};
        }
        return answer;
    };
    return seen;
}

using Peds = std::vector<std::uint64_t>;

// The ped that each call of one native was given, in order.
Peds pedsOf(std::string_view native) {
    Peds peds;
    for (const sim::HostCall* call : sim::nativeCalls(testing_support::nativeHash(native))) {
        peds.push_back(call->args.at(0));
    }
    return peds;
}

class HolsterActionsTest : public testing::Test {
  protected:
    void SetUp() override {
        sim::resetGameDouble();
        world().animDictionaries = {removeDictionary, retrieveDictionary};
        // The sample's ped differs from the one a fresh playerPed call gives, so the trace
        // shows which of the two each step uses.
        sample.ped = Entity{999};
        sample.horse = Entity{514};
        sample.horsePromptGroup = PromptGroup{771};
    }
    void TearDown() override { sim::resetGameDouble(); }
    sim::GameWorld& world() { return sim::gameDouble().world; }

    sim::GameFolder folder;
    FrameSample sample;
};

TEST_F(HolsterActionsTest, RemoveTakesTheHolsterOffAndWritesTheFile) {
    // The sample's ped is the player; a fresh playerPed call answers another handle.
    world().player = 999;
    world().wear(holster, sim::leftHolsterCategory());
    world().unlocks[sim::gameHash("SP_WEAPON_DUALWIELD")] = true;
    writeStateFile("2779093147 1 1");
    const auto fileAtCalls = watchFileAtEachCall(257);
    HolsterState state{Hash{holster}, true, true};

    removeOffHand(sample, state);

    // The clip plays on a fresh playerPed; the outfit changes go to the sample's ped. The whole
    // sequence is pinned with the frame model's in tests/plugin_and_model/.
    EXPECT_EQ(pedsOf("playAnim"), Peds{257});
    for (const char* native :
         {"removeOutfitItem", "afterItemRemoved", "updatePedVariation", "finishOutfitChange"}) {
        EXPECT_EQ(pedsOf(native), Peds{999}) << native;
    }
    EXPECT_EQ(sim::nativeCalls(testing_support::nativeHash("removeOutfitItem")).at(0)->args.at(1),
              holster);
    EXPECT_EQ(state, (HolsterState{Hash{holster}, false, true}));
    EXPECT_EQ(readStateFile(), "2779093147 0 1");
    EXPECT_FALSE(world().wearsComponent(holster)) << "the holster came off";
    EXPECT_FALSE(world().unlocked("SP_WEAPON_DUALWIELD"));
    EXPECT_EQ(holsterAnimDictionary, removeDictionary);
    EXPECT_EQ(holsterAnimName, "unholster");
    // The file is written after the appearance refresh and before the outfit change is finished.
    ASSERT_EQ(fileAtCalls->size(), 10u);
    for (std::size_t i = 0; i + 1 < fileAtCalls->size(); ++i) {
        EXPECT_EQ((*fileAtCalls)[i].second, "2779093147 1 1") << (*fileAtCalls)[i].first;
    }
    EXPECT_EQ(fileAtCalls->back(), FileAtCall("finishOutfitChange", "2779093147 0 1"));
}

TEST_F(HolsterActionsTest, RemoveWithNoRecordedComponentStillEndsRemoved) {
    HolsterState state{Hash{0}, true, false};
    removeOffHand(sample, state);
    EXPECT_EQ(
        sim::formatCall(*sim::nativeCalls(testing_support::nativeHash("removeOutfitItem")).at(0)),
        "removeOutfitItem(999, 0x0, 0, 0)");
    EXPECT_FALSE(state.offHandWorn);
    EXPECT_EQ(readStateFile(), "0 0 0");
}

TEST_F(HolsterActionsTest, RetrievePutsBackTheComponentThatTheFileHolds) {
    world().player = 999;
    writeStateFile("1234 0 0");
    const auto fileAtCalls = watchFileAtEachCall(999);
    HolsterState state{Hash{holster}, false, false};

    retrieveOffHand(sample, state);

    EXPECT_EQ(pedsOf("playAnim"), Peds{999});
    for (const char* native : {"applyOutfitItem", "updatePedVariation", "finishOutfitChange"}) {
        EXPECT_EQ(pedsOf(native), Peds{999}) << native;
    }
    EXPECT_EQ(sim::nativeCalls(testing_support::nativeHash("applyOutfitItem")).at(0)->args.at(1),
              1234u);
    EXPECT_EQ(holsterAnimDictionary, retrieveDictionary);
    EXPECT_EQ(state, (HolsterState{Hash{1234}, true, false}));
    EXPECT_EQ(readStateFile(), "1234 1 0");
    EXPECT_TRUE(world().wearsComponent(1234));
    EXPECT_TRUE(world().unlocked("SP_WEAPON_DUALWIELD"));
    EXPECT_EQ(holsterAnimName, "holster");
    ASSERT_EQ(fileAtCalls->size(), 9u);
    for (std::size_t i = 0; i + 1 < fileAtCalls->size(); ++i) {
        EXPECT_EQ((*fileAtCalls)[i].second, "1234 0 0") << (*fileAtCalls)[i].first;
    }
    EXPECT_EQ(fileAtCalls->back(), FileAtCall("finishOutfitChange", "1234 1 0"));
}

TEST_F(HolsterActionsTest, PlaysTheClipWithoutRequestingAMissingDictionary) {
    world().animDictionaries.clear();
    playHolsterAnimation("no_such_dictionary", "no_such_clip");
    EXPECT_EQ(testing_support::countCalls("animDictExists"), 1);
    EXPECT_THAT(world().requestedDictionaries, IsEmpty());
    ASSERT_EQ(world().clipsPlayed.size(), 1u) << "played all the same";
    EXPECT_EQ(world().clipsPlayed[0].dictionary, "no_such_dictionary");
    EXPECT_EQ(world().clipsPlayed[0].clip, "no_such_clip");
}

TEST_F(HolsterActionsTest, BlockedRefreshSkipsOnlyTheVariationUpdate) {
    sample.refreshBlocked = true;
    HolsterState state{Hash{holster}, true, true};
    removeOffHand(sample, state);
    retrieveOffHand(sample, state);
    enforceRemoved(sample);
    EXPECT_EQ(testing_support::countCalls("updatePedVariation"), 0);
    EXPECT_EQ(testing_support::countCalls("finishOutfitChange"), 3);
    EXPECT_EQ(testing_support::countCalls("playAnim"), 2);
    EXPECT_EQ(readStateFile(), "2779093147 1 1");
}

TEST_F(HolsterActionsTest, KeepRemovedStripsTheCategoryAndSwitchesDualWieldOffWhenNoneWasWorn) {
    world().wear(holster, sim::leftHolsterCategory());
    world().wear(0x11111111, 0x22222222);  // something of another category stays
    world().unlocks[sim::gameHash("SP_WEAPON_DUALWIELD")] = true;
    sample.wearingLeftHolster = false;

    enforceRemoved(sample);

    EXPECT_FALSE(world().unlocked("SP_WEAPON_DUALWIELD"));
    EXPECT_EQ(testing_support::countCalls("setUnlocked"), 1);
    EXPECT_EQ(pedsOf("stripCategory"), Peds{257}) << "stripped on a fresh playerPed";
    EXPECT_EQ(pedsOf("updatePedVariation"), Peds{999});
    EXPECT_EQ(pedsOf("finishOutfitChange"), Peds{999});
    EXPECT_FALSE(world().wears(sim::leftHolsterCategory()));
    EXPECT_TRUE(world().wearsComponent(0x11111111));
    EXPECT_FALSE(readStateFile().has_value()) << "keep-removed writes no file";

    sim::gameDouble().trace.clear();
    sample.wearingLeftHolster = true;
    world().unlocks[sim::gameHash("SP_WEAPON_DUALWIELD")] = true;
    enforceRemoved(sample);
    EXPECT_EQ(testing_support::countCalls("setUnlocked"), 0) << "worn: the unlock is left alone";
    EXPECT_TRUE(world().unlocked("SP_WEAPON_DUALWIELD"));
    EXPECT_EQ(testing_support::countCalls("stripCategory"), 1);
}

}  // namespace
