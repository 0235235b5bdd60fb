// The remove, retrieve and keep-removed sequences: every native with every argument, the
// outfit and unlock as the game then has them, and the state file after each.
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
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::traceText;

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

    EXPECT_THAT(
        traceText(),
        ElementsAre(std::string("animDictExists(\"") + removeDictionary + "\")",
                    std::string("requestAnimDict(\"") + removeDictionary + "\")", "playerPed()",
                    std::string("playAnim(257, \"") + removeDictionary +
                        "\", \"unholster\", 1, 1, 1000, 1, 1, 0, 0, 0, 0, 0)",
                    "removeOutfitItem(999, " + sim::hashName(holster) + ", 0, 0)",
                    "afterItemRemoved(999, 0)", "hashOfName(\"SP_WEAPON_DUALWIELD\")",
                    "setUnlocked(0xF4120C76(SP_WEAPON_DUALWIELD), false)",
                    "updatePedVariation(999, 0, 1, 1, 1, 0)", "finishOutfitChange(999)"));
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

    EXPECT_THAT(
        traceText(),
        ElementsAre(std::string("animDictExists(\"") + retrieveDictionary + "\")",
                    std::string("requestAnimDict(\"") + retrieveDictionary + "\")", "playerPed()",
                    std::string("playAnim(999, \"") + retrieveDictionary +
                        "\", \"holster\", 1, 1, 1000, 1, 1, 0, 0, 0, 0, 0)",
                    "applyOutfitItem(999, 0x4D2, 0, 0, 0)", "hashOfName(\"SP_WEAPON_DUALWIELD\")",
                    "setUnlocked(0xF4120C76(SP_WEAPON_DUALWIELD), true)",
                    "updatePedVariation(999, 0, 1, 1, 1, 0)", "finishOutfitChange(999)"));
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

// A file that opens but cannot be read must not replace the component in memory with 0.
TEST_F(HolsterActionsTest, RetrieveKeepsTheValuesInMemoryWhenTheFileCannotBeUsed) {
    struct Case {
        const char* what;
        bool withFile;
        const char* content;
    };
    for (const Case& c : {Case{"unreadable file", true, "garbage"}, Case{"empty file", true, ""},
                          Case{"no file", false, ""}}) {
        sim::resetGameDouble();
        world().player = 999;
        std::filesystem::remove(sim::statePath);
        if (c.withFile) {
            writeStateFile(c.content);
        }
        HolsterState state{Hash{holster}, false, true};
        retrieveOffHand(sample, state);
        EXPECT_EQ(state, (HolsterState{Hash{holster}, true, true})) << c.what;
        EXPECT_TRUE(world().wearsComponent(holster)) << c.what;
        EXPECT_EQ(readStateFile(), "2779093147 1 1") << c.what;
    }
}

TEST_F(HolsterActionsTest, PlaysTheClipWithoutRequestingAMissingDictionary) {
    world().animDictionaries.clear();
    playHolsterAnimation("no_such_dictionary", "no_such_clip");
    EXPECT_THAT(traceText(),
                ElementsAre("animDictExists(\"no_such_dictionary\")", "playerPed()",
                            "playAnim(257, \"no_such_dictionary\", \"no_such_clip\", 1, 1, 1000, "
                            "1, 1, 0, 0, 0, 0, 0)"));
    EXPECT_THAT(world().requestedDictionaries, IsEmpty());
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
    sample.wearingLeftHolster = false;

    enforceRemoved(sample);

    EXPECT_THAT(traceText(),
                ElementsAre("hashOfName(\"SP_WEAPON_DUALWIELD\")",
                            "setUnlocked(0xF4120C76(SP_WEAPON_DUALWIELD), false)",
                            "hashOfName(\"holsters_left\")", "playerPed()",
                            "stripCategory(257, 0xB6B6122D(holsters_left), 0, 0)",
                            "updatePedVariation(999, 0, 1, 1, 1, 0)", "finishOutfitChange(999)"));
    EXPECT_FALSE(world().wears(sim::leftHolsterCategory()));
    EXPECT_TRUE(world().wearsComponent(0x11111111));
    EXPECT_FALSE(readStateFile().has_value()) << "keep-removed writes no file";

    sim::gameDouble().trace.clear();
    sample.wearingLeftHolster = true;
    enforceRemoved(sample);
    EXPECT_THAT(traceText(),
                ElementsAre("hashOfName(\"holsters_left\")", "playerPed()",
                            "stripCategory(257, 0xB6B6122D(holsters_left), 0, 0)",
                            "updatePedVariation(999, 0, 1, 1, 1, 0)", "finishOutfitChange(999)"));
}

}  // namespace
