// The recorder beside the plug-in without it, built both ways: natively the recording layer
// linked into the program, running or paused; in the Windows build the real recorder DLL and
// the real plain DLL under wine. Where the recording cannot be made or written, the recording
// stops and the plug-in does what it does without a recorder; on a small disk the recorder
// never costs a save.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/recorder/recording_format.h"
#include "tests/recorder/recording_frames.h"
#include "tests/recorder/recording_situations.h"

namespace {

using namespace recorder_tests;

class RecordingFiles : public testing::TestWithParam<RecordingSituation> {
  protected:
    void TearDown() override { useRecorder(true); }
};

TEST_P(RecordingFiles, TheRecordingStopsAndThePlugInGoesOnAsWithout) {
    const std::vector<Frame> without = rideAtTheHorse(GetParam(), false);
    if (without.size() == 1 && without[0].at(0).starts_with(notMadeHere)) {
        GTEST_SKIP() << without[0][0].substr(std::string(notMadeHere).size());
    }
    const std::vector<Frame> with = rideAtTheHorse(GetParam(), true);
    ASSERT_EQ(with.size(), without.size()) << testing::PrintToString(with.back());
    for (std::size_t i = 0; i < with.size(); ++i) {
        EXPECT_EQ(with[i], without[i]) << "frame " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(RecordingFiles, RecordingFiles, testing::ValuesIn(recordingSituations()),
                         [](const auto& info) { return std::string(info.param.name); });

// On a small disk, at each free size from none to more than the whole recording and the disk's
// reserve, the plug-in saves as it does without the recorder, and the recording ends on a
// whole line.
TEST(RecorderOnASmallDisk, NeverCostsASave) {
    const std::string difference =
        rideAtEachFreeSize(offhand::recording::diskReserve + std::uint64_t{64} * 1024);
    if (difference.starts_with(notMadeHere)) {
        GTEST_SKIP() << difference;
    }
    EXPECT_EQ(difference, "");
}

}  // namespace
