// The real DLL under Windows file semantics: in every situation of the file system the plug-in
// goes on, its save lands wherever a plain write would, and the old content stays elsewhere.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "src/holster/holster_prompts.h"
#include "src/persistence/holster_state_file.h"
#include "tests/support/file_situations.h"
#include "tests/support/prompt_lookup.h"
#include "tests/support/scenario_fixture.h"
#include "tests/support/test_holster.h"

namespace {

namespace fs = std::filesystem;
using sim::readStateFile;
using sim::writeStateFile;
using testing_support::ScenarioTest;

using FileFaults = ScenarioTest;

// Walks to the horse and holds sprint until the holster is off.
void removeAtTheHorse(sim::GameWorld& world) {
    world.playerPosition = {11.0f, 0.0f, 0.0f};
    world.holdSprint(true);
    ASSERT_EQ(sim::runFrames(6), 6);
    world.holdSprint(false);
    ASSERT_EQ(sim::runFrames(2), 2);
}

TEST_F(FileFaults, NoFolder) {
    fs::remove(offhand::holsterStateFolder);
    world().wear(testing_support::testHolster, sim::leftHolsterCategory());
    load();
    ASSERT_EQ(sim::runFrames(1), 1);
    world().playerPosition = {11.0f, 0.0f, 0.0f};
    world().holdSprint(true);
    ASSERT_EQ(sim::runFrames(6), 6);
    EXPECT_TRUE(world().wearsComponent(testing_support::testHolster)) << "retrieved from memory";
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(FileFaults, AFolderWhereTheFileShouldBe) {
    fs::create_directory(sim::statePath);
    world().wear(testing_support::testHolster, sim::leftHolsterCategory());
    load();
    ASSERT_EQ(sim::runFrames(1), 1);
    EXPECT_FALSE(world().wears(sim::leftHolsterCategory())) << "started removed";
    world().playerPosition = {11.0f, 0.0f, 0.0f};
    world().holdSprint(true);
    ASSERT_EQ(sim::runFrames(6), 6);
    EXPECT_TRUE(world().wearsComponent(testing_support::testHolster));
    EXPECT_TRUE(fs::is_directory(sim::statePath));
    EXPECT_FALSE(fs::exists(offhand::holsterStateTempPath));
}

class SaveInSituation : public ScenarioTest,
                        public testing::WithParamInterface<testing_support::FileSituation> {};

// The situation arises after the plug-in has loaded a worn holster; the remove then saves.
TEST_P(SaveInSituation, ThePlugInSavesWhereAPlainWriteWould) {
    const testing_support::FileSituation& situation = GetParam();
    writeStateFile(testing_support::oldState);
    world().wear(testing_support::testHolster, sim::leftHolsterCategory());
    load();
    ASSERT_EQ(sim::runFrames(1), 1);
    if (const char* notHere = situation.setUp()) {
        if (situation.release != nullptr) {
            situation.release();
        }
        GTEST_SKIP() << notHere;
    }
    removeAtTheHorse(world());
    EXPECT_FALSE(world().wearsComponent(testing_support::testHolster)) << "the plug-in went on";
    EXPECT_TRUE(testing_support::promptWithText(world(), offhand::retrievePromptText).shown());
    EXPECT_EQ(testing_support::checkAfterSave(situation), "");
}

INSTANTIATE_TEST_SUITE_P(FileSituations, SaveInSituation,
                         testing::ValuesIn(testing_support::fileSituations()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
