// The recorder linked into the program, in the game double: what it writes over rides, held
// against what the game double saw the plug-in do, and how small it stays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_names.h"
#include "sim/plugin_loader.h"
#include "src/host/native_catalogue.h"
#include "src/persistence/holster_state.h"
#include "src/recorder/recorder.h"
#include "src/recorder/recording_format.h"
#include "tests/recorder/recording_frames.h"
#include "tests/support/scenario_fixture.h"
#include "tests/support/test_holster.h"

namespace {

namespace fs = std::filesystem;
using recorder_tests::expandRecording;
using recorder_tests::readRecording;

constexpr std::uint32_t holster = testing_support::testHolster;

class RecorderRide : public testing_support::ScenarioTest {
  protected:
    // Frames without the fixture's look at the state file, which the trace would show as a load.
    void frames(int count) { ASSERT_EQ(sim::runFrames(count), count); }
    std::vector<std::string> lines() {
        std::vector<std::string> all;
        std::istringstream in(readRecording().value_or(""));
        for (std::string line; std::getline(in, line);) {
            all.push_back(line);
        }
        return all;
    }
};

TEST_F(RecorderRide, BeginsWithItsHeaderThenTheFirstStart) {
    sim::writeStateFile("2779093147 1 1");
    world().wear(holster, sim::leftHolsterCategory());
    load();
    frames(2);
    unload();
    const std::vector<std::string> all = lines();
    const std::size_t natives = offhand::nativeCatalogue.size();
    ASSERT_GT(all.size(), 3 + natives + 3);
    EXPECT_EQ(all[0], "offhand-recording 1");
    EXPECT_EQ(all[1], "plugin " OFFHAND_VERSION);
    EXPECT_TRUE(
        std::regex_match(all[2], std::regex(R"(started \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC)")))
        << all[2];
    for (std::size_t i = 0; i < natives; ++i) {
        char expected[96];
        std::snprintf(expected, sizeof expected, "native 0x%016llX %s",
                      static_cast<unsigned long long>(offhand::nativeCatalogue[i].hash),
                      std::string(offhand::nativeCatalogue[i].name).c_str());
        EXPECT_EQ(all[3 + i], expected);
    }
    EXPECT_EQ(all[3 + natives], "entry");
    EXPECT_EQ(all[4 + natives], "load \"2779093147 1 1\"");
    EXPECT_EQ(all[5 + natives], "promptRegisterBegin = 1001");
}

TEST_F(RecorderRide, TheStartedLineIsTheTimeOfTheRecording) {
    const auto before = std::time(nullptr);
    load();
    frames(1);
    unload();
    const std::string started = lines().at(2);
    std::tm utc{};
    ASSERT_EQ(std::sscanf(started.c_str(), "started %d-%d-%d %d:%d:%d UTC", &utc.tm_year,
                          &utc.tm_mon, &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec),
              6);
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    const auto recorded = timegm(&utc);
    EXPECT_GE(recorded, before);
    EXPECT_LE(recorded, std::time(nullptr));
}

// Walking up, removing, walking off, a restart, retrieving: every frame of the recording,
// expanded, makes the calls, loads and saves that the game double saw, in order.
TEST_F(RecorderRide, EveryFrameIsTheOneTheGameDoubleSaw) {
    sim::writeStateFile("2779093147 1 1");
    world().wear(holster, sim::leftHolsterCategory());
    sim::gameDouble().fileEvents = true;
    load();
    frames(3);
    for (int i = 0; i < 40; ++i) {
        world().playerPosition = {20.0f - 0.25f * static_cast<float>(i), 0.5f, 0.0f};
        frames(1);
    }
    world().holdSprint(true);
    frames(6);
    world().holdSprint(false);
    frames(3);
    sim::restartScript();
    frames(3);
    world().holdSprint(true);
    frames(6);
    world().holdSprint(false);
    for (int i = 0; i < 40; ++i) {
        world().playerPosition = {10.0f + 0.3f * static_cast<float>(i), -1.0f, 0.25f};
        frames(1);
    }
    frames(50);
    unload();

    const auto recorded = expandRecording(readRecording().value_or(""));
    ASSERT_EQ(recorded.fault, "");
    EXPECT_FALSE(recorded.endsMidFrame);
    const auto seen = recorder_tests::traceFrames(sim::gameDouble().trace);
    ASSERT_EQ(recorded.frames.size(), seen.size());
    int saves = 0;
    int entries = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        ASSERT_EQ(recorder_tests::withoutAnswers(recorded.frames[i]), seen[i]) << "frame " << i + 1;
        for (const std::string& line : recorded.frames[i]) {
            saves += line.starts_with("save ") ? 1 : 0;
            entries += line == "entry" ? 1 : 0;
        }
    }
    EXPECT_EQ(entries, 2);
    EXPECT_GE(saves, 4) << "remove, its synchronisation, retrieve, its synchronisation";
}

// A frame with an entry is written in full, its "entry" line first: after one like it in all
// but its values (no "~", which holds calls alone), and after one the same in every value (no
// "same", which would start no script). Here three starts in a row: the second's prompts get
// other ids than the first's, and the third's world is the second's again.
TEST_F(RecorderRide, AFrameWithAnEntryIsNeverFolded) {
    sim::writeStateFile("2779093147 1 1");
    world().wear(holster, sim::leftHolsterCategory());
    load();
    frames(2);
    sim::restartScript();
    frames(1);
    const sim::GameWorld before = world();
    sim::restartScript();
    frames(1);
    world() = before;
    sim::restartScript();
    frames(1);
    unload();
    const auto recorded = expandRecording(readRecording().value_or(""));
    ASSERT_EQ(recorded.fault, "");
    ASSERT_EQ(recorded.frames.size(), 5u);
    EXPECT_NE(recorded.frames[2], recorded.frames[3]);
    EXPECT_EQ(recorded.frames[3], recorded.frames[4]);
    const std::vector<std::string> all = lines();
    std::vector<std::string> afterEntries;
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i] == "entry") {
            afterEntries.push_back(all[i + 1]);
        }
    }
    EXPECT_EQ(afterEntries, std::vector<std::string>(4, "load \"2779093147 1 1\""));
}

// Paused in the middle of a recording (as the benchmarks run bare frames), the frames pass
// unrecorded; the recording goes on with the frames after the pause.
TEST_F(RecorderRide, FramesWhileThePauseLastsAreNotRecorded) {
    world().wear(holster, sim::leftHolsterCategory());
    sim::gameDouble().fileEvents = true;
    load();
    frames(2);
    offhand::recorder::setPaused(true);
    for (int i = 0; i < 3; ++i) {
        world().playerPosition = {15.0f - static_cast<float>(i), 0.0f, 0.0f};
        frames(1);
    }
    offhand::recorder::setPaused(false);
    world().playerPosition = {11.0f, 0.0f, 0.0f};
    frames(2);
    unload();
    const auto recorded = expandRecording(readRecording().value_or(""));
    ASSERT_EQ(recorded.fault, "");
    const auto seen = recorder_tests::traceFrames(sim::gameDouble().trace);
    ASSERT_EQ(seen.size(), 7u);
    ASSERT_EQ(recorded.frames.size(), 4u);
    for (const auto& [recordedFrame, seenFrame] : {std::pair{0, 0}, {1, 1}, {2, 5}, {3, 6}}) {
        EXPECT_EQ(recorder_tests::withoutAnswers(recorded.frames[recordedFrame]), seen[seenFrame])
            << "frame " << recordedFrame + 1;
    }
}

// The load's tee gives the plug-in's stream back its own buffer and the state that the parse
// left it in, whatever the parse found, and shows the recording what was read.
TEST_F(RecorderRide, AStreamThatALoadReadGetsItsStateBack) {
    load();
    frames(1);
    const std::pair<const char*, std::ios::iostate> cases[] = {
        {"2779093147 1 1", std::ios::eofbit},
        {"2779093147 1 1 and more", std::ios::goodbit},
        {"x", std::ios::failbit},
        {"", std::ios::failbit | std::ios::eofbit},
    };
    for (const auto& [text, state] : cases) {
        offhand::recorder::onLoadBegin();
        std::istringstream in(text);
        std::streambuf* const own = in.rdbuf();
        offhand::HolsterState parsed;
        offhand::parseHolsterState(in, parsed);
        offhand::recorder::onLoadEnd();
        EXPECT_EQ(in.rdstate(), state) << text;
        EXPECT_EQ(in.rdbuf(), own) << text;
        frames(1);
    }
    unload();
    const auto recorded = expandRecording(readRecording().value_or(""));
    ASSERT_EQ(recorded.fault, "");
    ASSERT_EQ(recorded.frames.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(recorded.frames[i + 1].at(0), "load \"" + std::string(cases[i].first) + "\"");
    }
}

TEST_F(RecorderRide, AnswersAreWhatTheGameGave) {
    sim::writeStateFile("2779093147 1 1");
    world().wear(holster, sim::leftHolsterCategory());
    world().playerPosition = {12.5f, -0.75f, 1.0f};
    load();
    frames(2);
    unload();
    const auto recorded = expandRecording(readRecording().value_or(""));
    ASSERT_EQ(recorded.fault, "");
    ASSERT_EQ(recorded.frames.size(), 2u);
    const auto& frame = recorded.frames[1];
    const auto has = [&](const std::string& line) {
        return std::find(frame.begin(), frame.end(), line) != frame.end();
    };
    EXPECT_TRUE(has("playerPed = 257")) << ::testing::PrintToString(frame);
    EXPECT_TRUE(has("playerHorse 0 = 514"));
    EXPECT_TRUE(has("entityCoords 257 1 0 = 12.5 -0.75 1"));
    EXPECT_TRUE(has("entityCoords 514 1 0 = 10 0 0"));
    EXPECT_TRUE(has("promptGroupOfEntity 514 = 771"));
    EXPECT_TRUE(has("componentCount 257 = 1"));
    EXPECT_TRUE(has("componentAtIndex 257 0 0 &1 &1 = 0xA5A5989B") ||
                has("componentAtIndex 257 0 1 &1 &1 = 0xA5A5989B"));
}

// A load holds what the plug-in's own read pulled from the file: all of a short file, of a long
// one at least everything the parse looked at, which parses the same again.
TEST_F(RecorderRide, ALoadHoldsWhatThePlugInRead) {
    struct Case {
        const char* what;
        std::string file;
        std::size_t recorded;
    } cases[] = {
        {"a state file", "2779093147 1 1", 14},
        {"garbage after the fields", "2779093147 1 1" + std::string(300, 'z'), 256},
        {"the fields after much white space", std::string(1000, ' ') + "2779093147 0 0", 1014},
        {"an empty file", "", 0},
        {"bytes a text shows escaped", std::string("12\x00 1\r\n\x7F\xFF", 9), 9},
    };
    for (const Case& c : cases) {
        sim::writeStateFile(c.file);
        load();
        frames(1);
        unload();
        const auto recorded = expandRecording(readRecording().value_or(""));
        ASSERT_FALSE(recorded.frames.empty()) << c.what;
        const std::string& line = recorded.frames[0].at(1);
        ASSERT_TRUE(line.starts_with("load ")) << c.what << ": " << line;
        std::string_view quoted = std::string_view(line).substr(5);
        const auto bytes = offhand::recording::readQuoted(quoted);
        ASSERT_TRUE(bytes.has_value()) << c.what << ": " << line;
        EXPECT_EQ(*bytes, c.file.substr(0, c.recorded)) << c.what;
        sim::resetGameDouble();
    }
}

// A read that takes more than the recording keeps of a load: the load line holds its first
// bytes and how many it took in all, and the recording goes on past it; a long file the parse
// stops early in is a plain load of what the read took.
TEST_F(RecorderRide, ALoadLongerThanTheRecordingKeepsIsItsFirstBytesAndItsSize) {
    constexpr std::size_t kept = std::size_t{64} * 1024;
    const std::size_t size = std::size_t{70} * 1024;
    struct Case {
        const char* what;
        std::string file;
        std::size_t taken;  // by the plug-in's read
    } cases[] = {
        {"the fields after 70 KiB of spaces", std::string(size - 14, ' ') + "2779093147 1 1", size},
        {"a run of digits", std::string(size, '7'), size},
        {"70 KiB of junk after the fields", "2779093147 1 1" + std::string(size - 14, 'z'), 256},
    };
    for (const Case& c : cases) {
        sim::writeStateFile(c.file);
        load();
        frames(3);
        unload();
        const std::string text = readRecording().value_or("");
        const auto recorded = expandRecording(text);
        EXPECT_EQ(recorded.fault, "") << c.what;
        EXPECT_EQ(recorded.stopped, "") << c.what;
        ASSERT_EQ(recorded.frames.size(), 3u) << c.what;
        ASSERT_GE(recorded.frames[0].size(), 3u) << c.what;
        EXPECT_EQ(recorded.frames[0][0], "entry") << c.what;
        std::string_view line = recorded.frames[0][1];
        ASSERT_TRUE(line.starts_with("load ")) << c.what;
        line.remove_prefix(5);
        const auto bytes = offhand::recording::readQuoted(line);
        ASSERT_TRUE(bytes.has_value()) << c.what;
        if (c.taken > kept) {
            EXPECT_EQ(*bytes, c.file.substr(0, kept)) << c.what;
            EXPECT_EQ(line, " LOAD-LIMIT " + std::to_string(c.taken)) << c.what;
        } else {
            EXPECT_EQ(*bytes, c.file.substr(0, c.taken)) << c.what;
            EXPECT_EQ(line, "") << c.what;
        }
        EXPECT_FALSE(recorded.frames[2].empty()) << c.what;
        sim::resetGameDouble();
    }
}

// Folding: a frame like the one before is a count, never a line of its own.
TEST_F(RecorderRide, AHundredThousandFramesStandingStillAreAFewLines) {
    world().wear(holster, sim::leftHolsterCategory());
    sim::gameDouble().recording = false;
    load();
    frames(100000);
    unload();
    const std::vector<std::string> all = lines();
    const auto recorded = expandRecording(readRecording().value_or(""));
    ASSERT_EQ(recorded.fault, "");
    EXPECT_EQ(recorded.frames.size(), 100000u);
    std::size_t firstFrames = 0;  // the lines of the first two frames, written in full
    int waits = 0;
    for (std::size_t i = recorded.header.size(); i < all.size() && waits < 2; ++i) {
        ++firstFrames;
        waits += all[i] == "wait 0" ? 1 : 0;
    }
    // The stand is written in growing pieces, so that a game that ends in the middle of one
    // loses at most the last: still only a few lines.
    EXPECT_LE(all.size(), recorded.header.size() + firstFrames + 12);
    EXPECT_TRUE(all.back().starts_with("same ")) << all.back();
}

// A game that ends while the player stands still (a crash: no unload, nothing more written)
// leaves a recording of all but the stand's last piece, not of its first two frames.
TEST_F(RecorderRide, AStandThatTheGameEndsInTheMiddleOfIsKeptButForItsLastPiece) {
    world().wear(holster, sim::leftHolsterCategory());
    sim::gameDouble().recording = false;
    load();
    frames(100000);
    const auto recorded = expandRecording(readRecording().value_or(""));
    ASSERT_EQ(recorded.fault, "");
    EXPECT_GE(recorded.frames.size(), 100000u / 2);
    EXPECT_GE(recorded.frames.size(), 100000u - 36000u);
    EXPECT_LE(recorded.frames.size(), 100000u);
}

struct MovingRide {
    const char* name;
    sim::Vec3 step;  // per frame
};

void PrintTo(const MovingRide& ride, std::ostream* out) {
    *out << ride.name;
}

class RecorderMoving : public RecorderRide, public testing::WithParamInterface<MovingRide> {};

// The player walks all the time, far from the horse and then past it: the position and the
// distance change in every frame. The first two frames, written in full, are not counted.
TEST_P(RecorderMoving, StaysUnderAHundredBytesAFrame) {
    const MovingRide& ride = GetParam();
    world().wear(holster, sim::leftHolsterCategory());
    world().playerPosition = {-140.0f, -3.0f, 0.0f};
    sim::gameDouble().recording = false;
    load();
    frames(2);
    const auto before = fs::file_size(offhand::recording::recordingPath);
    constexpr int moving = 20000;
    sim::Vec3 at = world().playerPosition;
    for (int i = 0; i < moving; ++i) {
        at = {at.x + ride.step.x, at.y + ride.step.y, at.z + ride.step.z};
        world().playerPosition = at;
        frames(1);
    }
    unload();
    const auto recorded = expandRecording(readRecording().value_or(""));
    ASSERT_EQ(recorded.fault, "");
    ASSERT_EQ(recorded.frames.size(), 2u + moving);
    const double perFrame =
        static_cast<double>(fs::file_size(offhand::recording::recordingPath) - before) / moving;
    std::printf("%s: %.1f bytes per frame over %d frames\n", ride.name, perFrame, moving);
    RecordProperty("bytes_per_frame", std::to_string(perFrame));
    EXPECT_LT(perFrame, 100.0);
}

INSTANTIATE_TEST_SUITE_P(Rides, RecorderMoving,
                         testing::Values(MovingRide{"AlongARoad", {0.0137f, 0.0f, 0.0f}},
                                         MovingRide{"Diagonally", {0.0113f, 0.0071f, 0.0f}},
                                         MovingRide{"UpAndDownHill", {0.0113f, 0.0071f, 0.0009f}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
