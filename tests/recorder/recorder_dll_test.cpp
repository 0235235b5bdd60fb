// The real OffHandHolster-recorder.asi beside the real OffHandHolster.asi under wine, in the
// game double: through the file-system situations of the state file, and a long random ride,
// both make the same native calls in the same order and leave the same state file. The
// recording's own situations and the small disk run both ways in recorder_beside_plain_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_names.h"
#include "sim/plugin_loader.h"
#include "src/holster/holster_controller.h"
#include "src/persistence/holster_state_file.h"
#include "src/recorder/recording_format.h"
#include "tests/recorder/recording_frames.h"
#include "tests/recorder/recording_situations.h"
#include "tests/support/file_situations.h"
#include "tests/support/test_holster.h"

namespace {

namespace fs = std::filesystem;
using namespace recorder_tests;
using offhand::recording::recordingPath;

constexpr std::uint32_t holster = testing_support::testHolster;

void setUpWorld() {
    sim::resetGameDouble();
    sim::GameWorld& world = sim::gameDouble().world;
    world.holdFramesToComplete = 3;
    world.player = 257;
    world.horse = 514;
    world.horseGroup = 771;
    world.horsePosition = {10.0f, 0.0f, 0.0f};
    world.playerPosition = {20.0f, 0.0f, 0.0f};
}

// Each frame's calls (traceFrames) and the state file after it.
std::vector<Frame> framesWithStateFile(std::vector<std::string> stateFiles) {
    std::vector<Frame> frames = traceFrames(sim::gameDouble().trace);
    frames.resize(std::max(frames.size(), stateFiles.size()));
    for (std::size_t i = 0; i < stateFiles.size(); ++i) {
        frames[i].push_back("state file: " + stateFiles[i]);
    }
    return frames;
}

void expectSameFrames(const std::vector<Frame>& with, const std::vector<Frame>& without) {
    ASSERT_EQ(with.size(), without.size());
    for (std::size_t i = 0; i < with.size(); ++i) {
        ASSERT_EQ(with[i], without[i]) << "frame " << i + 1;
    }
}

// Loaded for a scope: a failure in the middle of a ride must not leave a DLL behind, which
// the next ride's load would find loaded and not start again.
class LoadedPlugin {
  public:
    explicit LoadedPlugin(bool withRecorder) {
        useRecorder(withRecorder);
        module_ = sim::loadPlugin();
    }
    ~LoadedPlugin() { unload(); }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;
    void unload() {
        if (module_ != nullptr) {
            sim::unloadPlugin(module_);
            module_ = nullptr;
        }
    }

  private:
    HINSTANCE module_ = nullptr;
};

struct SituationRide {
    std::vector<Frame> frames;
    std::string afterSave;
    bool recorded = false;
    std::string skipped;
};

// As the DLL tests' remove at the horse: the situation arises once the plug-in has loaded a
// worn holster. The recording, where there is one, goes before the listings are checked.
SituationRide rideInSituation(const testing_support::FileSituation& situation, bool withRecorder) {
    SituationRide ride;
    sim::GameFolder folder;
    setUpWorld();
    sim::GameWorld& world = sim::gameDouble().world;
    sim::writeStateFile(testing_support::oldState);
    world.wear(holster, sim::leftHolsterCategory());
    LoadedPlugin plugin(withRecorder);
    std::vector<std::string> stateFiles;
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            sim::runFrames(1);
            stateFiles.push_back(sim::readStateFile().value_or("(none)"));
        }
    };
    frames(1);
    if (const char* notHere = situation.setUp()) {
        if (situation.release != nullptr) {
            situation.release();
        }
        ride.skipped = notHere;
        return ride;
    }
    world.playerPosition = {11.0f, 0.0f, 0.0f};
    world.holdSprint(true);
    frames(6);
    world.holdSprint(false);
    frames(2);
    plugin.unload();
    ride.frames = framesWithStateFile(stateFiles);
    std::error_code ignored;
    ride.recorded = fs::is_regular_file(recordingPath, ignored);
    fs::remove(recordingPath, ignored);
    ride.afterSave = testing_support::checkAfterSave(situation);
    sim::resetGameDouble();
    return ride;
}

class FileSituations : public testing::TestWithParam<testing_support::FileSituation> {
  protected:
    void TearDown() override { useRecorder(true); }
};

TEST_P(FileSituations, TheRecorderSavesAsThePlainDll) {
    // The recording is open for deleting too, which where Windows deletes with POSIX semantics
    // (NTFS, Windows 10 1809 and later) unlinks it at once
    // and lets its folder go; wine keeps the file until it is closed, and with it the folder.
    if (std::string(GetParam().name) == "NoFolder") {
        GTEST_SKIP() << "under wine the open recording keeps Tandrel from being removed";
    }
    const SituationRide plain = rideInSituation(GetParam(), false);
    if (!plain.skipped.empty()) {
        GTEST_SKIP() << plain.skipped;
    }
    const SituationRide recorder = rideInSituation(GetParam(), true);
    expectSameFrames(recorder.frames, plain.frames);
    EXPECT_EQ(plain.afterSave, "");
    EXPECT_EQ(recorder.afterSave, "");
    EXPECT_FALSE(plain.recorded);
    const auto& names = GetParam().gameFolder;
    EXPECT_EQ(recorder.recorded,
              std::find(names.begin(), names.end(), offhand::holsterStateFolder) != names.end());
}

INSTANTIATE_TEST_SUITE_P(FileSituations, FileSituations,
                         testing::ValuesIn(testing_support::fileSituations()),
                         [](const auto& info) { return std::string(info.param.name); });

// A soak's kind of ride, shorter: walks near and far, sprint holds, the game putting holsters
// and other things on, the state file rewritten, corrupted or deleted, and script restarts.
// The Tandrel folder stays (see NoFolder below).
std::vector<Frame> randomRide(std::uint64_t seed, int count, bool withRecorder) {
    sim::GameFolder folder;
    setUpWorld();
    sim::GameWorld& world = sim::gameDouble().world;
    world.holdFramesToComplete = 10;
    world.wear("clothing_sp_offhand_000");
    std::mt19937_64 random(seed);
    const auto chance = [&](double p) {
        return std::uniform_real_distribution<>(0, 1)(random) < p;
    };
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // Beside the horse (10 0 0), either side of the plug-in's reach, and away.
    const float reachOfHorse = 10.0f + offhand::horseReach;
    const sim::Vec3 places[] = {{11.0f, 0.0f, 0.0f},
                                {reachOfHorse - 0.1f, 0.5f, 0.0f},
                                {reachOfHorse + 0.1f, 0.0f, 0.0f},
                                {40.0f, 5.0f, 0.25f},
                                {0.0f, 0.0f, 0.0f}};
    const char* texts[] = {"2779093147 1 1", "2779093147 0 0", "1 1", "x", "899611344 0 1"};
    sim::Vec3 target = places[0];
    LoadedPlugin plugin(withRecorder);
    std::vector<std::string> stateFiles;
    for (int frame = 0; frame < count; ++frame) {
        if (chance(0.02)) {
            target = places[pick(std::size(places))];
        }
        sim::Vec3& at = world.playerPosition;
        at = {at.x + (target.x - at.x) * 0.1f, at.y + (target.y - at.y) * 0.1f,
              at.z + (target.z - at.z) * 0.1f};
        if (chance(0.03)) {
            world.holdSprint(!chance(0.4));
        }
        if (chance(0.005)) {
            world.wear(sim::offHandHolsterNames[pick(sim::offHandHolsterNames.size())]);
        }
        if (chance(0.004)) {
            world.wear(0x12345678, 0x9ABCDEF0);  // something else, elsewhere
        }
        if (chance(0.004)) {
            sim::writeStateFile(texts[pick(std::size(texts))]);
        }
        if (chance(0.002)) {
            fs::remove(sim::statePath);
        }

        if (chance(0.002)) {
            sim::restartScript();
        }
        sim::runFrames(1);
        stateFiles.push_back(sim::readStateFile().value_or("(none)"));
    }
    plugin.unload();
    std::vector<Frame> frames = framesWithStateFile(stateFiles);
    if (withRecorder) {
        const auto recorded = expandRecording(readRecording().value_or(""));
        if (!recorded.fault.empty() || recorded.frames.size() != static_cast<std::size_t>(count)) {
            frames.push_back({"recording: " + recorded.fault + ", " +
                              std::to_string(recorded.frames.size()) + " frames"});
        }
    }
    sim::resetGameDouble();
    return frames;
}

TEST(RecorderDll, ARandomRideMakesTheCallsOfThePlainDll) {
    for (const std::uint64_t seed : {1u, 2u}) {
        const std::vector<Frame> plain = randomRide(seed, 2500, false);
        const std::vector<Frame> recorder = randomRide(seed, 2500, true);
        useRecorder(true);
        expectSameFrames(recorder, plain);
    }
}

}  // namespace
