// The recorder beside the plain plug-in: once the plug-in stands aside, its recording holds
// what it had and then the one closing line that says why, and nothing after it. The recorder
// linked in, told to stand aside as its hooks tell it where the plain DLL is loaded (which
// the DLL tests under wine show).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "sim/game_folder.h"
#include "src/host/native_catalogue.h"
#include "src/recorder/recorder.h"
#include "src/recorder/recording_format.h"
#include "tests/recorder/recording_frames.h"

namespace {

namespace recorder = offhand::recorder;
using recorder_tests::expandRecording;
using recorder_tests::readRecording;

constexpr const char* standAsideLine = "stopped PLAIN-LOADED";

std::vector<std::string> recordedLines() {
    std::istringstream in(readRecording().value_or(""));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What the plug-in would record in a frame of its own, after the stand-aside.
void frameAfterwards() {
    recorder::onEntry();
    recorder::onNativeInit(offhand::natives::playerPed.hash);
    const std::uint64_t result[3] = {257, 0, 0};
    recorder::onNativeCall(result);
    recorder::onSave("2779093147 0 0");
    recorder::onWait(0);
}

class StandAside : public testing::Test {
  protected:
    void SetUp() override { recorder::onLoad(); }
    void TearDown() override { recorder::onLoad(); }

    sim::GameFolder folder;
};

TEST_F(StandAside, AtTheStartTheRecordingIsItsHeaderAndOneLineWhy) {
    recorder::onStandAside();
    EXPECT_FALSE(recorder::recording());
    frameAfterwards();
    recorder::onStandAside();  // at a restart of the script: said once
    recorder::onUnregister();
    const std::vector<std::string> lines = recordedLines();
    const std::size_t header = 3 + offhand::nativeCatalogue.size();
    ASSERT_EQ(lines.size(), header + 1) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "offhand-recording 1");
    EXPECT_EQ(lines[header - 1].rfind("native ", 0), 0u) << lines[header - 1];
    EXPECT_EQ(lines.back(), standAsideLine);
}

TEST_F(StandAside, AfterFramesTheyStayAndTheLineWhyEndsThem) {
    recorder::onEntry();
    for (int i = 0; i < 3; ++i) {  // one frame in full, then two like it, still being counted
        recorder::onNativeInit(offhand::natives::playerPed.hash);
        const std::uint64_t result[3] = {257, 0, 0};
        recorder::onNativeCall(result);
        recorder::onWait(0);
    }
    recorder::onStandAside();
    frameAfterwards();
    recorder::onUnregister();
    const auto recorded = expandRecording(readRecording().value_or(""));
    EXPECT_EQ(recorded.fault, "");
    EXPECT_EQ(recorded.frames.size(), 3u);
    EXPECT_EQ(recorded.stopped, "PLAIN-LOADED");
    EXPECT_EQ(recordedLines().back(), standAsideLine);
}

TEST_F(StandAside, WhereNoRecordingCanBeMadeNothingIsMade) {
    std::filesystem::remove_all(offhand::holsterStateFolder);
    recorder::onStandAside();
    frameAfterwards();
    recorder::onUnregister();
    EXPECT_FALSE(std::filesystem::exists(offhand::recording::recordingPath));
    EXPECT_FALSE(recorder::recording());
}

}  // namespace
