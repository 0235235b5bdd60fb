// The replay: a recording of a ride plays back with no difference, folded or not; an edited
// answer shows as a difference at its frame; and a file that is no recording is refused with
// its line, before anything runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/ride_recording.h"
#include "tools/offhand-sim/recording_reader.h"
#include "tools/offhand-sim/replay.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing_support::joined;
using testing_support::rideRecordingLines;
using Lines = std::vector<std::string>;

struct Played {
    int status = 0;
    std::string output;
};

Played replay(const Lines& lines) {
    const offhand_sim::Recording recording =
        offhand_sim::parseRecording(joined(lines), "ride-recording.txt");
    std::ostringstream out;
    const offhand_sim::RideOptions options;
    Played played;
    played.status = offhand_sim::playRecording(recording, options, out);
    played.output = out.str();
    return played;
}

const Lines& ride() {
    static const Lines lines = rideRecordingLines();
    return lines;
}

// Where frame `frame` (from 1) begins in the unfolded ride, and where its "wait 0" stands.
std::pair<std::size_t, std::size_t> frameRange(const Lines& lines, int frame) {
    std::size_t begin = std::ranges::find(lines, "entry") - lines.begin() + 1;
    for (int k = 1;; ++k) {
        const std::size_t end =
            std::find(lines.begin() + begin, lines.end(), "wait 0") - lines.begin();
        if (k == frame) {
            return {begin, end};
        }
        begin = end + 1;
    }
}

// The first line of the frame that starts with `start`.
std::size_t lineIn(const Lines& lines, int frame, std::string_view start, int skip = 0) {
    const auto [begin, end] = frameRange(lines, frame);
    for (std::size_t i = begin; i < end; ++i) {
        if (lines[i].starts_with(start) && skip-- == 0) {
            return i;
        }
    }
    ADD_FAILURE() << "frame " << frame << " has no line " << start;
    return 0;
}

TEST(Replay, ARecordedRidePlaysBackAsRecordedAndTellsItsTimeline) {
    const Played played = replay(ride());
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_THAT(played.output, HasSubstr("28 frames, state file \"2779093147 1 1\" at the start"));
    EXPECT_THAT(played.output, HasSubstr("     9      2.35  within reach of the horse; "
                                         "\"Remove Off-Hand\" shown\n"));
    EXPECT_THAT(played.output,
                HasSubstr("    14      1.50  \"Remove Off-Hand\" completed; clip \"unholster\" "
                          "played; clothing_sp_offhand_000 removed; SP_WEAPON_DUALWIELD off; "
                          "state file written: \"899611344 0 1\"\n"));
    EXPECT_THAT(played.output,
                HasSubstr("    22      1.50  \"Retrieve Off-Hand\" completed; clip \"holster\" "
                          "played; clothing_sp_offhand_000 put on; SP_WEAPON_DUALWIELD on; state "
                          "file written: \"899611344 1 0\"\n"));
    EXPECT_THAT(played.output,
                HasSubstr("The replay matches the recording: 28 frames, 588 calls and 4 saves"));
    EXPECT_THAT(played.output,
                HasSubstr("nothing: every answer is one that the game double gives"));
}

struct Edit {
    const char* what;
    int frame;
    const char* line;      // the start of the line to change, in that frame
    const char* answer;    // its new answer
    std::size_t position;  // of the first call that differs, counted from 0 in the frame
    const char* recorded;
    const char* replayed;
};

// One answer changed: the plug-in, given it, does otherwise in that frame, and the replay
// stops there with the recorded and the replayed call.
TEST(Replay, AnEditedAnswerShowsAsADifferenceAtItsFrame) {
    const Edit edits[] = {
        {"the remove's completion", 14, "promptHoldCompleted 1001", "0", 18,
         "animDictExists \"mech_inventory@equip@fallback@base@unarmed@dual_shortarms_lhip\" = 1",
         "promptHoldCompleted 1002 0 = 0"},
        {"a component outside the holster set", 5, "componentAtIndex", "0x12345678", 12,
         "promptSetEnabled 1001 0", "hashOfName \"upgrade_offhand_holster\" = 0xB95C1E20"},
        {"a distance just out of reach", 9, "distanceBetweenCoords", "3.0001", 12,
         "promptSetGroup 1001 771 0", "promptSetEnabled 1001 0"},
        {"a distance within reach", 8, "distanceBetweenCoords", "3", 12, "promptSetEnabled 1001 0",
         "promptSetGroup 1001 771 0"},
        {"a distance that is not a number, which counts as within reach", 8,
         "distanceBetweenCoords", "nan:0x7FC00000", 12, "promptSetEnabled 1001 0",
         "promptSetGroup 1001 771 0"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        Lines lines = ride();
        std::string& line = lines[lineIn(lines, edit.frame, edit.line)];
        line = line.substr(0, line.rfind("= ") + 2) + edit.answer;
        const Played played = replay(lines);
        EXPECT_EQ(played.status, 1);
        const std::size_t fileLine = frameRange(lines, edit.frame).first + edit.position + 1;
        EXPECT_THAT(played.output, HasSubstr("Difference in frame " + std::to_string(edit.frame) +
                                             " at position " + std::to_string(edit.position) +
                                             " (recording line " + std::to_string(fileLine) +
                                             "):\n" + "  recorded: " + edit.recorded +
                                             "\n  replayed: " + edit.replayed + "\n"))
            << played.output;
        EXPECT_THAT(played.output, Not(HasSubstr("The replay matches")));
    }
}

}  // namespace
