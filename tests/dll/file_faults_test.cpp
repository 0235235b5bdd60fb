// The real DLL under Windows file semantics: whatever stands in the way of the state file,
// the plug-in goes on, the old content stays, and nothing is thrown.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scenario/scenario_fixture.h"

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
    // A failed assertion leaves only this helper, so the calling test still runs the lines after
    // it.
    ASSERT_EQ(sim::runFrames(6), 6);
    // A completed hold is spent until the control is let go, so sprint is released before the next
    // frames.
    world.holdSprint(false);
    ASSERT_EQ(sim::runFrames(2), 2);
}

TEST_F(FileFaults, AFileHeldOpenWithoutSharing) {
    // 2779093147 is 0xA5A5989B in decimal, so the file names the very component worn below.
    writeStateFile("2779093147 1 1");
    world().wear(0xA5A5989B, sim::leftHolsterCategory());
    load();
    ASSERT_EQ(sim::runFrames(1), 1);
    // Share mode 0 makes any other open fail until the handle closes. It is taken only after
    // loading and one frame, so start-up still finds the file free.
    HANDLE held = CreateFileA(sim::statePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    removeAtTheHorse(world());
    // Must come before the content is read back, which the held handle would block too.
    CloseHandle(held);
    EXPECT_FALSE(world().wearsComponent(0xA5A5989B)) << "the plug-in went on";
    EXPECT_TRUE(world().findPrompt("Retrieve Off-Hand")->shown());
    EXPECT_EQ(readStateFile(), "2779093147 1 1");
    EXPECT_FALSE(fs::exists("Tandrel/donotedit.dat.new"));
}

TEST_F(FileFaults, AReadOnlyFile) {
    writeStateFile("2779093147 1 1");
    SetFileAttributesA(sim::statePath, FILE_ATTRIBUTE_READONLY);
    // Append mode does not truncate, so the probe leaves the content alone even where it opens.
    if (std::ofstream(sim::statePath, std::ios::app).is_open()) {
        GTEST_SKIP() << "read-only files are writable here (wine run as root)";
    }
    world().wear(0xA5A5989B, sim::leftHolsterCategory());
    load();
    removeAtTheHorse(world());
    EXPECT_FALSE(world().wearsComponent(0xA5A5989B));
    EXPECT_EQ(readStateFile(), "2779093147 1 1");
    SetFileAttributesA(sim::statePath, FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileFaults, NoFolder) {
    // Removes only an empty folder, so no state file may have been written yet.
    fs::remove("Tandrel");
    world().wear(0xA5A5989B, sim::leftHolsterCategory());
    load();
    ASSERT_EQ(sim::runFrames(1), 1);
    world().playerPosition = {11.0f, 0.0f, 0.0f};
    world().holdSprint(true);
    ASSERT_EQ(sim::runFrames(6), 6);
    EXPECT_TRUE(world().wearsComponent(0xA5A5989B)) << "retrieved from memory";
    // Also shows that saving did not create the folder again.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(FileFaults, AFolderWhereTheFileShouldBe) {
    fs::create_directory(sim::statePath);
    world().wear(0xA5A5989B, sim::leftHolsterCategory());
    load();
    ASSERT_EQ(sim::runFrames(1), 1);
    // The directory yields no content, so the holster counts as removed and comes off in the first
    // frame.
    EXPECT_FALSE(world().wears(sim::leftHolsterCategory())) << "started removed";
    world().playerPosition = {11.0f, 0.0f, 0.0f};
    world().holdSprint(true);
    ASSERT_EQ(sim::runFrames(6), 6);
    // The component's number cannot have come from the file; it was taken from what the player
    // wore.
    EXPECT_TRUE(world().wearsComponent(0xA5A5989B));
    EXPECT_TRUE(fs::is_directory(sim::statePath));
    EXPECT_FALSE(fs::exists("Tandrel/donotedit.dat.new"));
}

}  // namespace
