// The recorder alone, linked in, in the game double: the size limit ends a recording with its
// closing line; a write that lands in part is cut back; a frame too large to keep is written as
// it comes. Beside the plug-in without it: recorder_beside_plain_test.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/game_folder.h"
#include "src/host/native_catalogue.h"
#include "src/recorder/recorder.h"
#include "src/recorder/recording_format.h"
#include "tests/recorder/recording_frames.h"
#include "tests/recorder/recording_situations.h"

namespace {

namespace fs = std::filesystem;
using namespace recorder_tests;
namespace recorder = offhand::recorder;
using offhand::recording::recordingPath;

// One native call of the recorder's own, as the plug-in's calls reach it.
void call(const offhand::NativeInfo& native, std::initializer_list<std::uint64_t> slots,
          std::uint64_t answer) {
    recorder::onNativeInit(native.hash);
    for (const std::uint64_t slot : slots) {
        recorder::onNativePush(slot);
    }
    const std::uint64_t result[3] = {answer, 0, 0};
    recorder::onNativeCall(result);
}

std::uint64_t slotOf(const char* text) {
    return reinterpret_cast<std::uintptr_t>(text);
}

class RecorderAlone : public testing::Test {
  protected:
    void SetUp() override {
        recorder::onLoad();
        recorder::onEntry();
        ASSERT_TRUE(recorder::recording());
    }
    void TearDown() override { recorder::onLoad(); }

    sim::GameFolder folder;
};

// Every frame unlike the one before, 20 KB each: the file stops short of its size limit with
// its closing line, every frame before it whole, and nothing comes after.
TEST_F(RecorderAlone, StopsWithAClosingLineAtTheSizeLimit) {
    std::string name(20000, 'a');
    int frame = 0;
    for (; recorder::recording() && frame < 100000; ++frame) {
        name[static_cast<std::size_t>(frame) % name.size()] ^= 1;
        call(offhand::natives::hashOfName, {slotOf(name.c_str())}, 0x12345678);
        if (frame % 2 == 1) {
            call(offhand::natives::playerPed, {}, 257);  // other calls: never a "~" line
        }
        recorder::onWait(0);
    }
    EXPECT_FALSE(recorder::recording());
    const auto limit = offhand::recording::sizeLimit;
    EXPECT_GT(frame, static_cast<int>(limit / 20100));
    const auto size = fs::file_size(recordingPath);
    EXPECT_LE(size, limit);
    EXPECT_GT(size, limit - 2 * name.size());
    // Read through once (the file is large): every frame ends with its wait, then the closing line.
    std::ifstream in(recordingPath, std::ios::binary);
    std::string line;
    std::string before;
    int waits = 0;
    while (std::getline(in, line)) {
        waits += line == "wait 0" ? 1 : 0;
        if (in.peek() != EOF) {
            before = std::move(line);
        }
    }
    EXPECT_EQ(line, "stopped SIZE-LIMIT");
    EXPECT_EQ(before, "wait 0");
    EXPECT_GE(waits, frame - 1);

    call(offhand::natives::hashOfName, {slotOf("after")}, 1);
    recorder::onWait(0);
    recorder::onUnregister();
    EXPECT_EQ(fs::file_size(recordingPath), size);
}

// A write that lands only in part (here: the file may grow no further, which stops root too) is
// cut back to the last whole line, and the recording stops there without a closing line.
TEST_F(RecorderAlone, AWriteThatLandsInPartIsCutBackToTheLastWholeLine) {
    constexpr rlim_t most = 6000;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = most;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    int frame = 0;
    for (; recorder::recording() && frame < 1000; ++frame) {
        call(offhand::natives::componentCount, {257}, static_cast<std::uint64_t>(frame));
        if (frame % 2 == 1) {
            call(offhand::natives::playerPed, {}, 257);  // other calls: never a "~" line
        }
        recorder::onWait(0);
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(recorder::recording());
    const std::string text = readRecording().value_or("");
    EXPECT_LE(text.size(), most);
    EXPECT_GT(text.size(), most - 200);
    EXPECT_TRUE(text.ends_with("\n"));
    const auto recorded = expandRecording(text);
    EXPECT_EQ(recorded.fault, "");
    EXPECT_EQ(recorded.stopped, "");
    EXPECT_FALSE(recorded.endsMidFrame);
    EXPECT_GE(recorded.frames.size(), static_cast<std::size_t>(frame) - 2);
}

// More calls than a frame keeps: written in full as they come, and the frame after, which has
// no kept frame before it to be compared with, in full again.
TEST_F(RecorderAlone, AFrameTooLargeToKeepIsWrittenAsItComes) {
    constexpr int calls = 12000;
    for (int frame = 0; frame < 3; ++frame) {
        for (int i = 0; i < calls; ++i) {
            call(offhand::natives::componentCount, {257}, static_cast<std::uint64_t>(i));
        }
        recorder::onWait(0);
    }
    call(offhand::natives::componentCount, {257}, 7);
    recorder::onWait(0);
    call(offhand::natives::componentCount, {257}, 7);
    recorder::onWait(0);
    recorder::onUnregister();
    const std::string text = readRecording().value_or("");
    const auto recorded = expandRecording(text);
    ASSERT_EQ(recorded.fault, "");
    ASSERT_EQ(recorded.frames.size(), 5u);
    for (int frame = 0; frame < 3; ++frame) {
        const Frame& lines = recorded.frames[static_cast<std::size_t>(frame)];
        ASSERT_EQ(lines.size(), calls + (frame == 0 ? 1u : 0u));  // the first has its entry
        EXPECT_EQ(lines.back(), "componentCount 257 = " + std::to_string(calls - 1));
    }
    EXPECT_EQ(recorded.frames[4], Frame{"componentCount 257 = 7"});
    EXPECT_TRUE(text.ends_with("componentCount 257 = 7\nwait 0\nsame 1\n"));
}

// A frame of more calls than a replay takes in one ends the recording on its lines so far, each
// whole, with its closing line; a frame of exactly as many is recorded whole.
TEST_F(RecorderAlone, AFrameOfMoreCallsThanAReplayTakesEndsTheRecording) {
    constexpr auto most = offhand::recording::largestFrame;
    for (std::uint64_t i = 0; i < most; ++i) {
        call(offhand::natives::componentCount, {257}, i);
    }
    recorder::onWait(0);
    for (std::uint64_t i = 0; i <= most; ++i) {
        call(offhand::natives::componentCount, {258}, i);
    }
    EXPECT_FALSE(recorder::recording());
    recorder::onWait(0);
    recorder::onUnregister();
    const std::string text = readRecording().value_or("");
    const auto recorded = expandRecording(text);
    ASSERT_EQ(recorded.fault, "");
    EXPECT_EQ(recorded.stopped, "FRAME-SIZE");
    ASSERT_EQ(recorded.frames.size(), 2u);
    EXPECT_EQ(recorded.frames[0].size(), most + 1);  // and its entry
    EXPECT_EQ(recorded.frames[1].size(), most);
    EXPECT_EQ(recorded.frames[1].back(), "componentCount 258 = " + std::to_string(most - 1));
    EXPECT_TRUE(text.ends_with("\nstopped FRAME-SIZE\n"));
}

// A "~" line gives the values of calls that changed; another native in a place, or another
// number of slots, is a frame in full.
TEST_F(RecorderAlone, ChangedValuesAsALineAndOtherCallsInFull) {
    const auto frame = [](std::uint64_t a, std::uint64_t b) {
        call(offhand::natives::playerPed, {}, 257);
        call(offhand::natives::componentCount, {257}, a);
        call(offhand::natives::componentCount, {258}, b);
        recorder::onWait(0);
    };
    frame(1, 1);  // after the entry's frame: in full
    frame(1, 1);
    frame(2, 1);
    frame(3, 4);
    call(offhand::natives::playerPed, {}, 257);
    call(offhand::natives::variationRefreshBlocked, {}, 3);
    call(offhand::natives::componentCount, {258}, 4);
    recorder::onWait(0);
    call(offhand::natives::playerPed, {}, 257);
    call(offhand::natives::variationRefreshBlocked, {}, 3);
    call(offhand::natives::componentCount, {258, 1}, 4);
    recorder::onWait(0);
    // Natives the catalogue does not have are told apart by their hashes.
    call({0x1111, "", {}, offhand::NativeKind::rawSlot}, {5}, 6);
    recorder::onWait(0);
    call({0x2222, "", {}, offhand::NativeKind::rawSlot}, {5}, 6);
    recorder::onWait(0);
    call({0x2222, "", {}, offhand::NativeKind::rawSlot}, {5}, 7);
    recorder::onWait(0);
    recorder::onUnregister();
    const std::string text = readRecording().value_or("");
    EXPECT_TRUE(
        text.ends_with("wait 0\n"
                       "~ 1: 257 = 2\n"
                       "~ 1: 257 = 3; 2: 258 = 4\n"
                       "playerPed = 257\n"
                       "variationRefreshBlocked = 3\n"
                       "componentCount 258 = 4\n"
                       "wait 0\n"
                       "playerPed = 257\n"
                       "variationRefreshBlocked = 3\n"
                       "componentCount 258 0x0000000000000001 = 4\n"
                       "wait 0\n"
                       "0x0000000000001111 0x0000000000000005 = 0x0000000000000006\n"
                       "wait 0\n"
                       "0x0000000000002222 0x0000000000000005 = 0x0000000000000006\n"
                       "wait 0\n"
                       "~ 0: 0x0000000000000005 = 0x0000000000000007\n"))
        << text;
}

}  // namespace
