// The replay: a recording of a ride plays back with no difference, folded or not; an edited
// answer shows as a difference at its frame; and a file that is no recording is refused with
// its line, before anything runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/state_file_watch.h"
#include "src/holster/holster_controller.h"
#include "src/holster/holster_prompts.h"
#include "src/host/native_catalogue.h"
#include "src/recorder/recording_format.h"
#include "tests/support/ride_recording.h"
#include "tools/offhand-sim/arguments.h"
#include "tools/offhand-sim/recording_reader.h"
#include "tools/offhand-sim/replay.h"
#include "tools/offhand-sim/replay_summary.h"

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

// The recorded distance to the horse in frame `frame`.
float distanceIn(const Lines& lines, int frame) {
    const std::string& line = lines[lineIn(lines, frame, "distanceBetweenCoords")];
    return std::stof(line.substr(line.rfind("= ") + 2));
}

// The first frame of the ride within the plug-in's reach of the horse (the walk's own frames
// and distances stay the ride's; the reach is the plug-in's).
int firstFrameInReach(const Lines& lines) {
    for (int frame = 1;; ++frame) {
        if (!(distanceIn(lines, frame) > offhand::horseReach)) {
            return frame;
        }
    }
}

// The timeline line of frame `frame`, "" when there is none.
std::string timelineLine(const std::string& output, int frame) {
    char number[16];
    std::snprintf(number, sizeof number, "\n%6d  ", frame);
    const std::size_t at = output.find(number);
    return at == std::string::npos ? "" : output.substr(at + 1, output.find('\n', at + 1) - at - 1);
}

// A distance as the recording writes one, all its digits kept.
std::string realText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string quoted(const char* text) {
    return "\"" + std::string(text) + "\"";
}

// The calls that unfolded lines hold, one a line, each led by its native's name: how many a
// ride makes follows from the reach, and so does what a replay of it counts.
std::string callsIn(const Lines& lines) {
    const auto calls = std::ranges::count_if(lines, [](const std::string& line) {
        return offhand::findNativeInfo(std::string_view(line).substr(0, line.find(' '))) != nullptr;
    });
    return std::to_string(calls) + " calls";
}

// The ride's script (tests/support/ride_recording.cpp) pins its frames: the remove completes
// in frame 14, the retrieve in frame 22; the texts and the reach are the plug-in's.
TEST(Replay, ARecordedRidePlaysBackAsRecordedAndTellsItsTimeline) {
    const Played played = replay(ride());
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_THAT(played.output, HasSubstr("28 frames, state file \"2779093147 1 1\" at the start"));
    EXPECT_THAT(timelineLine(played.output, firstFrameInReach(ride())),
                testing::EndsWith("  within reach of the horse; " +
                                  quoted(offhand::removePromptText) + " shown"))
        << played.output;
    EXPECT_THAT(timelineLine(played.output, 14),
                testing::EndsWith(quoted(offhand::removePromptText) +
                                  " completed; clip \"unholster\" played; clothing_sp_offhand_000 "
                                  "removed; SP_WEAPON_DUALWIELD off; state file written: "
                                  "\"899611344 0 1\""))
        << played.output;
    EXPECT_THAT(
        timelineLine(played.output, 22),
        testing::EndsWith(quoted(offhand::retrievePromptText) +
                          " completed; clip \"holster\" played; clothing_sp_offhand_000 put "
                          "on; SP_WEAPON_DUALWIELD on; state file written: \"899611344 1 "
                          "0\""))
        << played.output;
    EXPECT_THAT(played.output, HasSubstr("The replay matches the recording: 28 frames, " +
                                         callsIn(ride()) + " and 4 saves"));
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
    const int inReach = firstFrameInReach(ride());
    const std::string justOut = realText(std::nextafter(offhand::horseReach, 1e9f));
    const std::string atReach = realText(offhand::horseReach);
    const Edit edits[] = {
        {"the remove's completion", 14, "promptHoldCompleted 1001", "0", 18,
         "animDictExists \"mech_inventory@equip@fallback@base@unarmed@dual_shortarms_lhip\" = 1",
         "promptHoldCompleted 1002 0 = 0"},
        {"a component outside the holster set", 5, "componentAtIndex", "0x12345678", 12,
         "promptSetEnabled 1001 0", "hashOfName \"upgrade_offhand_holster\" = 0xB95C1E20"},
        {"a distance just out of reach", inReach, "distanceBetweenCoords", justOut.c_str(), 12,
         "promptSetGroup 1001 771 0", "promptSetEnabled 1001 0"},
        {"a distance within reach", inReach - 1, "distanceBetweenCoords", atReach.c_str(), 12,
         "promptSetEnabled 1001 0", "promptSetGroup 1001 771 0"},
        {"a distance that is not a number, which counts as within reach", inReach - 1,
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

// The retrieve's re-read gets the bytes that the recorded game's file held then, whatever the
// replayed plug-in saved before: here another component, which it then puts on.
TEST(Replay, ARecordedLoadGivesThePlugInTheRecordedBytes) {
    Lines lines = ride();
    const std::size_t clip =
        lineIn(lines, 22, "animDictExists \"mech_inventory@equip@fallback@base@unarmed@lhip\"");
    if (!lines[clip - 1].starts_with("load ")) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(clip), "");  // Windows sees none
    } else {
        EXPECT_EQ(lines[clip - 1], "load \"899611344 0 0\"");
    }
    lines[lineIn(lines, 22, "animDictExists") - 1] = "load \"1234 0 0\"";
    const Played played = replay(lines);
    EXPECT_EQ(played.status, 1);
    EXPECT_THAT(played.output, HasSubstr("  recorded: applyOutfitItem 257 0x359EFAD0 0 0 0\n"
                                         "  replayed: applyOutfitItem 257 0x000004D2 0 0 0\n"))
        << played.output;
    EXPECT_THAT(played.output, HasSubstr("Difference in frame 22 at"));
}

namespace {

const std::string header =
    "offhand-recording 1\nplugin 1.1.0\nstarted 2026-12-30 05:00:00 UTC\n"
    "native 0x096275889B8E0EE0 playerPed\nnative 0xB48050D326E9A2F3 playerHorse\n";
const std::string frame = "entry\nload \"0 1 1\"\nplayerPed = 257\nwait 0\n";

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

std::string errorOf(const std::string& bytes) {
    try {
        offhand_sim::parseRecording(bytes, "rec.txt");
    } catch (const offhand_sim::RecordingError& error) {
        return error.what();
    }
    return "no error";
}

// Each refused before anything runs, with the line at fault; both builds read the bytes alike.
TEST(RecordingFile, ABadRecordingIsRefusedWithItsLine) {
    // The longest text of a hashOfName line that the recorder writes, its LF counted.
    const std::size_t longestText =
        offhand::recording::longestLine - std::string_view("hashOfName \"\" = 0x12345678\n").size();
    const std::string withHash = header + "native 0xFD340785ADF8CFB7 hashOfName\n";
    const std::pair<std::string, const char*> cases[] = {
        {"", "rec.txt:1: the file is empty"},
        {"offhand-recording 2\n", "rec.txt:1: format version \"2\"; this replay reads version 1"},
        {"wait 5\n",
         "rec.txt:1: not a recording: the first line is \"wait 5\", not \"offhand-recording 1\""},
        {"offhand-recording 1\nstarted now\n", "rec.txt:2: expected: plugin VERSION"},
        {"offhand-recording 1\nplugin 1.1.0\nstopped SIZE-LIMIT\n",
         "rec.txt:3: expected: started WHEN"},
        {"offhand-recording 1.",
         "rec.txt:1: not a recording: the first line is \"offhand-recording "
         "1.\", not \"offhand-recording 1\""},
        {header + "native 0x096275889B8E0EE1 playerPed\n",
         "rec.txt:6: the plug-in has no native \"playerPed\" with the hash 0x096275889B8E0EE1"},
        {header + "native 0x0962 playerPed\n",
         "rec.txt:6: expected: native 0xHASH NAME, not \"native 0x0962 playerPed\""},
        {header + "native 0x096275889B8E0EE0 playerPed\n",
         "rec.txt:6: native \"playerPed\" is declared twice"},
        {header + "playerPed = 257\n",
         "rec.txt:6: the first frame does not begin with \"entry\", but with \"playerPed = 257\""},
        {header + "entry\npromptHoldCompleted 1001 0 = 0\n",
         "rec.txt:7: the native \"promptHoldCompleted\" is not declared in the header"},
        {header + "entry\nplayerHorse x = 514\n",
         "rec.txt:7: cannot read the call \"playerHorse x = 514\""},
        {header + "entry\nplayerPed\n", "rec.txt:7: cannot read the call \"playerPed\""},
        {header + "entry\nplayerPed = 257 258\n",
         "rec.txt:7: cannot read the call \"playerPed = 257 258\""},
        {header + "entry\n0x1234567812345678 = 0x0000000000000001\n",
         "rec.txt:7: a call of the native 0x1234567812345678, which the plug-in does not have"},
        {header + "entry\nbogus\n", "rec.txt:7: cannot read \"bogus\""},
        {header + "entry\n" + std::string(60, 'x') + "\n",
         "rec.txt:7: cannot read \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"... (60 characters)"},
        {header + "entry\nload abc\n",
         "rec.txt:7: expected: load \"BYTES\" | load \"BYTES\" LOAD-LIMIT TOTAL | load none, not "
         "\"load abc\""},
        {header + "entry\nload \"abc\n",
         "rec.txt:7: expected: load \"BYTES\" | load \"BYTES\" LOAD-LIMIT TOTAL | load none, not "
         "\"load \\\"abc\""},
        {header + "entry\nsave none\n", "rec.txt:7: expected: save \"BYTES\", not \"save none\""},
        {header + "entry\nsave \"a\nb\"\n",
         "rec.txt:7: expected: save \"BYTES\", not \"save \\\"a\""},
        {header + "entry\nwait x\n", "rec.txt:7: expected: wait TIME, not \"wait x\""},
        {header + "entry\nwait 0\r\r\n", "rec.txt:7: expected: wait TIME, not \"wait 0\\x0D\""},
        {header + "entry\nwait 5 6\n", "rec.txt:7: expected: wait TIME, not \"wait 5 6\""},
        {header + "entry\nload \"abc\" LOAD-LIMIT 3\n",
         "rec.txt:7: a load of 3 bytes in all keeps 3: nothing was left out"},
        {header + "entry\nload \"abc\" LOAD-LIMIT\n",
         "rec.txt:7: expected: load \"BYTES\" | load \"BYTES\" LOAD-LIMIT TOTAL | load none, not "
         "\"load \\\"abc\\\" LOAD-LIMIT\""},
        {header + "entry\nsave \"abc\" LOAD-LIMIT 9\n",
         "rec.txt:7: expected: save \"BYTES\", not \"save \\\"abc\\\" LOAD-LIMIT 9\""},
        {header + frame + "same 0\n",
         "rec.txt:10: expected: same FRAMES (1 or more), not \"same 0\""},
        {header + frame + "same 2 x\n",
         "rec.txt:10: expected: same FRAMES (1 or more), not \"same 2 x\""},
        {header + frame + "playerPed = 257\nsame 2\n",
         "rec.txt:11: \"same\" inside a frame: the frame before it has no end"},
        {header + "entry\nsame 2\n", "rec.txt:7: \"same\" before the first whole frame"},
        {header + frame + "~ 1: = 258\n",
         "rec.txt:10: \"~\" after a frame with a load or a save; it folds only frames without "
         "them"},
        {header + frame + "playerPed = 257\nwait 0\n~ 1: = 258\n",
         "rec.txt:12: position 1 is no call of the frame before, which has 1 calls"},
        {header + frame + "playerPed = 257\nwait 0\n~ 0: = x\n",
         "rec.txt:12: cannot read position 0 (playerPed) as \"= x\""},
        {header + frame + "playerPed = 257\nwait 0\n~ 0: = 1; 0: = 2\n",
         "rec.txt:12: position 0 is changed twice"},
        {header + frame + "playerPed = 257\nwait 0\n~ zero\n",
         "rec.txt:12: expected: ~ I: ARG... = ANSWER; J: ..., not \"zero\""},
        {header + frame + "stopped SIZE-LIMIT\nwait 0\n",
         "rec.txt:11: nothing may follow \"stopped\""},
        {header + frame + "stopped early\n",
         "rec.txt:10: expected: stopped SIZE-LIMIT | stopped DISK-RESERVE | stopped FRAME-LIMIT | "
         "stopped FRAME-SIZE | stopped PLAIN-LOADED | stopped NAME-TAKEN, not \"stopped early\""},
        // Counts beyond what the recorder writes, refused before they are played.
        {header + frame + "same 36001\n",
         "rec.txt:10: same 36001: more frames than the recorder folds into one line (36000)"},
        {header + frame + "same 1099511627776\n",
         "rec.txt:10: same 1099511627776: more frames than the recorder folds into one line "
         "(36000)"},
        {header + frame + "same 18446744073709551616\n",
         "rec.txt:10: expected: same FRAMES (1 or more), not \"same 18446744073709551616\""},
        {header + frame + repeated("same 36000\n", 278),
         "rec.txt:287: more than the 10000000 frames that a replay may take"},
        // A frame of more calls than the recorder writes in one, its loads and saves counted;
        // one of exactly as many reads.
        {header + "entry\n" + repeated("playerPed = 257\n", 65537),
         "rec.txt:65543: frame 1 holds more than the 65536 calls (its loads and saves counted) "
         "that the recorder writes in one frame"},
        {header + frame + repeated("playerPed = 257\n", 65535) + "save \"1\"\nload none\n",
         "rec.txt:65546: frame 2 holds more than the 65536 calls (its loads and saves counted) "
         "that the recorder writes in one frame"},
        {header + frame + repeated("playerPed = 257\n", 65535) + "save \"1\"\nwait 0\n",
         "no error"},
        // Texts beyond what the recorder keeps: a line longer than the recorder's line (cut
        // short there, it reads as a cut), and a load of more bytes than it keeps of one.
        {withHash + "entry\nhashOfName \"" + std::string(longestText + 1, 'd') +
             "\" = 0x12345678\nwait 0\n",
         "rec.txt:8: the line is longer than the 1048576 bytes, its line end counted, that the "
         "recorder writes"},
        {withHash + "entry\nhashOfName \"" + std::string(longestText, 'd') + "\" = 0x12345678\n",
         "no error"},
        {header + "entry\nload \"" + std::string(65537, '1') + "\"\n",
         "rec.txt:7: a load of 65537 bytes: the recorder keeps at most 65536 of a load, and "
         "writes how many it read after LOAD-LIMIT"},
        {header + "entry\nload \"" + std::string(65537, '1') + "\" LOAD-LIMIT 70000\n",
         "rec.txt:7: a load of 65537 bytes: the recorder keeps at most 65536 of a load, and "
         "writes how many it read after LOAD-LIMIT"},
        {header + "entry\nload \"" + std::string(65536, '1') + "\" LOAD-LIMIT 70000\nwait 0\n",
         "no error"},
        {header + "entry\nentry\n", "rec.txt:7: \"entry\" twice with no frame between"},
        {header + "entry\nplayerPed = 257\nentry\n",
         "rec.txt:8: \"entry\" inside a frame: the frame before it has no end"},
    };
    for (const auto& [bytes, message] : cases) {
        EXPECT_EQ(errorOf(bytes), message) << bytes;
    }
}

// Calls that this plug-in never makes, as another build of it may have: the replay tells the
// first difference, and the summary skips what it cannot read as the game's.
TEST(Replay, CallsWithOtherArgumentsThanThePlugInsDifferAtTheFirst) {
    const Played played = replay({"offhand-recording 1", "plugin 0.9", "started then",
                                  "native 0x0BE7F4E3CDBAFB28 distanceBetweenCoords", "entry",
                                  "distanceBetweenCoords 1 2 = 3", "wait 0"});
    EXPECT_EQ(played.status, 1);
    EXPECT_THAT(played.output, HasSubstr("Difference in frame 1 at position 0 (recording line 6):\n"
                                         "  recorded: distanceBetweenCoords 1 2 = 3\n"
                                         "  replayed: promptRegisterBegin = 1001\n"));
    EXPECT_THAT(played.output,
                HasSubstr("distanceBetweenCoords: called with 2 arguments, not 7 (the recorded "
                          "plug-in's doing), in 1 frame (first: frame 1)"));
}

// Read as the runner reads a scenario, with the reason, the same in both builds (a pipe: see
// hostile_replays.sh).
TEST(RecordingFile, AFolderOrAMissingFileCannotBeOpened) {
    const std::pair<std::string, std::string> cases[] = {
        {".", ".: cannot be opened: it is a folder"},
        {"no-such-recording.txt", "no-such-recording.txt: cannot be opened: there is no such file"},
        {"/dev/null", "/dev/null: cannot be opened: it is no plain file (a device or a pipe)"},
    };
    for (const auto& [path, message] : cases) {
        try {
            offhand_sim::loadRecording(path);
            ADD_FAILURE() << path << " was read";
        } catch (const offhand_sim::RecordingError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

// A file larger than the recorder writes is refused by its size, before a byte of it is read
// (a sparse file takes no room here); a stop asked for ends the read of one within its bound.
TEST(RecordingFile, AFileLargerThanTheRecorderWritesIsRefusedBeforeItIsRead) {
    const sim::GameFolder folder;
    std::ofstream("huge.txt").close();
    std::filesystem::resize_file("huge.txt", offhand::recording::sizeLimit + 1);
    try {
        offhand_sim::loadRecording("huge.txt");
        ADD_FAILURE() << "the file was read";
    } catch (const offhand_sim::RecordingError& error) {
        EXPECT_STREQ(error.what(),
                     "huge.txt: cannot be read: it holds 402653185 bytes, more "
                     "than the 384 MiB that the recorder ever writes");
    }
    std::filesystem::resize_file("huge.txt", std::uint64_t{4} << 20);
    offhand_sim::requestStop(143);
    try {
        offhand_sim::loadRecording("huge.txt");
        ADD_FAILURE() << "the read went on";
    } catch (const offhand_sim::Stopped& stopped) {
        EXPECT_EQ(stopped.exitCode, 143);
    }
    EXPECT_EQ(offhand_sim::loadRecording("huge.txt").cut,
              "the file ends inside its header, after line 0, then 4194304 zero bytes");
}

// A stop asked for (a signal) ends the read of a recording and the look through it after the
// replay as it ends the replay's frames, each with the exit code asked for.
TEST(Replay, AStopEndsTheReadThePlayAndTheLookThrough) {
    const std::string bytes = joined(ride());
    offhand_sim::requestStop(143);
    try {
        offhand_sim::parseRecording(bytes, "ride-recording.txt");
        ADD_FAILURE() << "the read went on";
    } catch (const offhand_sim::Stopped& stopped) {
        EXPECT_EQ(stopped.exitCode, 143);
    }
    const offhand_sim::Recording recording =
        offhand_sim::parseRecording(bytes, "ride-recording.txt");
    offhand_sim::requestStop(129);
    try {
        offhand_sim::beyondTheDouble(recording);
        ADD_FAILURE() << "the look through went on";
    } catch (const offhand_sim::Stopped& stopped) {
        EXPECT_EQ(stopped.exitCode, 129);
    }
    offhand_sim::requestStop();
    std::ostringstream out;
    EXPECT_EQ(offhand_sim::playRecording(recording, {}, out), offhand_sim::interruptedExit);
    EXPECT_THAT(out.str(), testing::EndsWith("Interrupted after 0 frames\n"));
    EXPECT_THAT(out.str(), Not(HasSubstr("End after")));
    EXPECT_EQ(replay(ride()).status, 0);  // each stop is taken once
}

// A run of like frames is looked through once, and tells what each of its frames would: the
// second of a run can see what the first did not (the horse moved within the frame), each
// count covers every frame of the run, and a prompt's run of completes goes on through it.
TEST(Replay, TheLookThroughAFoldedRecordingTellsWhatTheUnfoldedOneTells) {
    Lines head(ride().begin(), std::ranges::find(ride(), "entry"));
    const Lines a = {"playerPed = 0",
                     "playerHorse 0 = 514",
                     "entityCoords 514 1 0 = 10 0 0",
                     "entityCoords 514 1 0 = 11 0 0",
                     "promptHoldCompleted 1001 0 = 1",
                     "promptHoldCompleted 1002 0 = 1",
                     "variationRefreshBlocked = 2",
                     "wait 0"};
    Lines b = a;
    b[0] = "playerPed = 5";
    const Lines c = {"playerPed = 6", "promptHoldCompleted 1001 0 = 1", "wait 0"};
    Lines folded = head;
    Lines unfolded = head;
    folded.push_back("entry");
    unfolded.push_back("entry");
    const auto add = [](Lines& to, const Lines& frame, int times) {
        for (int i = 0; i < times; ++i) {
            to.insert(to.end(), frame.begin(), frame.end());
        }
    };
    add(folded, a, 1);
    add(folded, {"same 40", "same 9", "~ 0: = 5", "same 7"}, 1);
    add(folded, c, 1);
    add(folded, {"same 3"}, 1);
    add(unfolded, a, 50);
    add(unfolded, b, 8);
    add(unfolded, c, 4);
    const auto lookThrough = [](const Lines& lines) {
        return offhand_sim::beyondTheDouble(offhand_sim::parseRecording(joined(lines), "r.txt"));
    };
    const std::vector<std::string> told = lookThrough(unfolded);
    EXPECT_EQ(lookThrough(folded), told);
    EXPECT_THAT(told, testing::Contains("entityCoords: the horse moved; the double's horse "
                                        "stands still, in 57 frames (first: frame 2)"));
    EXPECT_THAT(told, testing::Contains("promptHoldCompleted: prompt 1001 stayed complete for up "
                                        "to 62 frames in a row; the double's completes for one"));
}

// A recorded distance that the double would not give of the same arguments, as the look
// through names it: its kind first (not a number, infinite, negative), else whether it is the
// distance in space where the double's is the plane's (the last argument 0).
TEST(Replay, TheLookThroughTellsWhichWayARecordedDistanceIsWrong) {
    const Lines head(ride().begin(), std::ranges::find(ride(), "entry"));
    const std::string largest = "distanceBetweenCoords: the largest difference from the double's: ";
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"3 4 12 0 0 0 0 = 5", {}},
        {"3 4 12 0 0 0 1 = 13", {}},
        {"3 4 12 0 0 0 0 = -5",
         {"distanceBetweenCoords: a negative distance, in 1 frame (first: frame 1)"}},
        {"3 4 12 0 0 0 0 = -inf",
         {"distanceBetweenCoords: an infinite distance, in 1 frame (first: frame 1)"}},
        {"3 4 12 0 0 0 0 = nan:0x7FC00000",
         {"distanceBetweenCoords: a distance that is not a number, in 1 frame (first: frame 1)"}},
        {"3 4 12 0 0 0 0 = 13",
         {"distanceBetweenCoords: the distance in space, heights included, where the double "
          "gives the plane's, in 1 frame (first: frame 1)",
          largest + "8"}},
        {"3 4 12 0 0 0 1 = 5",
         {"distanceBetweenCoords: not the double's distance of its arguments, in 1 frame "
          "(first: frame 1)",
          largest + "8"}},
    };
    for (const auto& [call, told] : cases) {
        Lines lines = head;
        lines.insert(lines.end(),
                     {"entry", "distanceBetweenCoords " + std::string(call), "wait 0"});
        EXPECT_EQ(offhand_sim::beyondTheDouble(offhand_sim::parseRecording(joined(lines), "r.txt")),
                  told)
            << call;
    }
}

// The look through takes the calls of the frames that the replay played and an allowance more:
// after a replay that differed at once, a long recording of large frames changed one call at a
// time ("~", each a look of the whole frame) is looked through as far as the allowance goes,
// and the last line says from which frame on it was not. Played as far, it is looked through
// whole.
TEST(Replay, TheLookThroughGoesAsFarAsTheReplayAndTheAllowance) {
    constexpr long long frameCalls = 1000;  // 999 calls and the wait
    constexpr long long frames = 10000;
    Lines lines(ride().begin(), std::ranges::find(ride(), "entry"));
    lines.push_back("entry");
    lines.push_back("playerPed = 0");
    lines.insert(lines.end(), frameCalls - 2, "playerHorse 0 = 514");
    lines.push_back("wait 0");
    lines.insert(lines.end(), frames - 1, "~ 0: = 0");
    const offhand_sim::Recording recording = offhand_sim::parseRecording(joined(lines), "r.txt");
    const long long lookedFrames = offhand_sim::lookThroughAllowance / frameCalls + 1;
    EXPECT_THAT(offhand_sim::beyondTheDouble(recording),
                testing::ElementsAre("playerPed: the player's handle 0, in " +
                                         std::to_string(lookedFrames) + " frames (first: frame 1)",
                                     "frames " + std::to_string(lookedFrames + 1) + " to " +
                                         std::to_string(frames) +
                                         " not looked through: the look takes at most " +
                                         std::to_string(offhand_sim::lookThroughAllowance) +
                                         " calls more than the replay played"));
    EXPECT_THAT(offhand_sim::beyondTheDouble(recording, frames * frameCalls),
                testing::ElementsAre("playerPed: the player's handle 0, in 10000 frames (first: "
                                     "frame 1)"));
    const Played played = replay(lines);
    EXPECT_EQ(played.status, 1);
    EXPECT_THAT(played.output, HasSubstr("  frames " + std::to_string(lookedFrames + 2) + " to "));
}

// The replay's output, which notes how many scripts the game double still has when the end
// ("End after ...") is told.
class OutputAtTheEnd : public std::stringbuf {
  public:
    std::optional<std::size_t> scripts;

  protected:
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        if (!scripts &&
            std::string_view(text, static_cast<std::size_t>(size)).starts_with("End after")) {
            scripts = sim::gameDouble().scripts.size();
        }
        return std::stringbuf::xsputn(text, size);
    }
};

// However the frames end (matched, a difference, a cut), the plug-in is unloaded before the end
// is told: its script is the game's no more.
TEST(Replay, ThePlugInIsUnloadedBeforeTheEndIsTold) {
    Lines differs = ride();
    std::string& call = differs[lineIn(differs, 5, "componentCount")];
    call = call.substr(0, call.rfind("= ") + 2) + "0";
    Lines cut = ride();
    cut.resize(frameRange(cut, 3).first + 2);
    const struct {
        const char* what;
        Lines lines;
        int status;
    } cases[] = {
        {"matched", ride(), 0}, {"a difference", differs, 1}, {"cut inside a frame", cut, 3}};
    for (const auto& [what, lines, status] : cases) {
        SCOPED_TRACE(what);
        const offhand_sim::Recording recording =
            offhand_sim::parseRecording(joined(lines), "ride-recording.txt");
        OutputAtTheEnd output;
        std::ostream out(&output);
        EXPECT_EQ(offhand_sim::playRecording(recording, {}, out), status) << output.str();
        ASSERT_THAT(output.str(), HasSubstr("End after "));
        EXPECT_EQ(output.scripts, std::optional<std::size_t>(0)) << output.str();
    }
}

// The recording's own name heads the replay, its folders taken off and its bytes escaped once.
TEST(Replay, TheRecordingsNameIsShownEscapedWithoutItsFolders) {
    const std::pair<const char*, const char*> cases[] = {
        {"ritt-\xC3\xBC.txt", "Recording ritt-\\xC3\\xBC.txt: plug-in"},
        {"rides/ritt-\xC3\xBC.txt", "Recording ritt-\\xC3\\xBC.txt: plug-in"},
        {"C:\\rides\\a\x1B.txt", "Recording a\\x1B.txt: plug-in"},
    };
    for (const auto& [path, shown] : cases) {
        const offhand_sim::Recording recording = offhand_sim::parseRecording(joined(ride()), path);
        std::ostringstream out;
        offhand_sim::playRecording(recording, {}, out);
        EXPECT_THAT(out.str(), testing::StartsWith(shown)) << path;
    }
}

// Each frame as "entry; N, ITEM@LINE, ...": its number, whether an entry began it, and its
// items with the line that each was read from.
std::vector<std::string> unfolded(const offhand_sim::Recording& recording) {
    offhand_sim::RecordedFrames frames(recording);
    std::vector<std::string> seen;
    while (frames.next()) {
        std::string text = (frames.entry() ? "entry; " : "") + std::to_string(frames.number());
        for (const offhand::recording::RecordedItem& item : frames.frame()) {
            text += ", " + offhand_sim::itemText(item) + "@" + std::to_string(frames.lineOf(item));
        }
        seen.push_back(text);
    }
    return seen;
}

// The folding undone: "same N" repeats the frame before, "~" changes some of its calls.
TEST(RecordingFile, FoldedFramesUnfoldAsTheyHappened) {
    const offhand_sim::Recording recording = offhand_sim::parseRecording(
        header + frame +
            "playerPed = 257\nplayerHorse 0 = 514\nwait 0\nsame 3\n~ 1: 0 = 0; 0: = 258\n"
            "same 1\nentry\nplayerPed = 1\nwait 0\n",
        "rec.txt");
    EXPECT_EQ(recording.frames, 8);
    EXPECT_THAT(unfolded(recording),
                testing::ElementsAre("entry; 1, load \"0 1 1\"@7, playerPed = 257@8, wait 0@9",
                                     "2, playerPed = 257@10, playerHorse 0 = 514@11, wait 0@12",
                                     "3, playerPed = 257@13, playerHorse 0 = 514@13, wait 0@13",
                                     "4, playerPed = 257@13, playerHorse 0 = 514@13, wait 0@13",
                                     "5, playerPed = 257@13, playerHorse 0 = 514@13, wait 0@13",
                                     "6, playerPed = 258@14, playerHorse 0 = 0@14, wait 0@14",
                                     "7, playerPed = 258@15, playerHorse 0 = 0@15, wait 0@15",
                                     "entry; 8, playerPed = 1@17, wait 0@18"));
}

// An entry belongs to the frame after it alone: the first of a "same" run or a "~" frame that
// follows it, or, where the file ends on it, a last frame of nothing, cut inside.
TEST(RecordingFile, AnEntryGoesToTheOneFrameAfterIt) {
    const std::string two = header + frame + "playerPed = 257\nwait 0\n";
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> frames;
        std::string cut;
    } cases[] = {
        {"a same run",
         two + "entry\nsame 2\nplayerPed = 1\nwait 0\n",
         {"entry; 1, load \"0 1 1\"@7, playerPed = 257@8, wait 0@9",
          "2, playerPed = 257@10, wait 0@11", "entry; 3, playerPed = 257@13, wait 0@13",
          "4, playerPed = 257@13, wait 0@13", "5, playerPed = 1@14, wait 0@15"},
         ""},
        {"a changed frame",
         two + "entry\n~ 0: = 258\nplayerPed = 1\nwait 0\n",
         {"entry; 1, load \"0 1 1\"@7, playerPed = 257@8, wait 0@9",
          "2, playerPed = 257@10, wait 0@11", "entry; 3, playerPed = 258@13, wait 0@13",
          "4, playerPed = 1@14, wait 0@15"},
         ""},
        {"the file's end",
         two + "entry\n",
         {"entry; 1, load \"0 1 1\"@7, playerPed = 257@8, wait 0@9",
          "2, playerPed = 257@10, wait 0@11", "entry; 3"},
         "the file ends inside frame 3, after line 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const offhand_sim::Recording recording = offhand_sim::parseRecording(c.bytes, "rec.txt");
        EXPECT_EQ(unfolded(recording), c.frames);
        EXPECT_EQ(recording.cut, c.cut);
    }
}

// A recorder that stopped at its size limit, at its frame limit or to leave the disk room for the
// state file, inside a frame or after one: what is there is replayed and the end says why; the
// recording is whole.
TEST(Replay, ARecordingThatTheRecorderStoppedPlaysWhatIsThere) {
    const std::pair<const char*, const char*> reasons[] = {
        {"SIZE-LIMIT", "The recording stopped at its size limit after frame "},
        {"FRAME-LIMIT", "The recording stopped at its frame limit after frame "},
        {"FRAME-SIZE", "The recording stopped in frame "},
        {"DISK-RESERVE", "The recording stopped after frame "},
        {"PLAIN-LOADED", "The recorder build stood aside after frame "}};
    for (const auto& [reason, told] : reasons) {
        for (const bool insideFrame : {false, true}) {
            SCOPED_TRACE(std::string(reason) + (insideFrame ? " inside a frame" : ""));
            Lines stopped = ride();
            stopped.resize(insideFrame ? frameRange(stopped, 3).first + 5
                                       : frameRange(stopped, 2).second + 1);
            stopped.push_back(std::string("stopped ") + reason);
            const Played played = replay(stopped);
            EXPECT_EQ(played.status, 0) << played.output;
            EXPECT_THAT(played.output, HasSubstr(told + std::to_string(insideFrame ? 3 : 2)));
            EXPECT_THAT(played.output, HasSubstr("The replay matches the recording: "));
        }
    }
}

// A recorder that stopped before its first frame: beside the plain plug-in it stood aside, or
// something else had the recording's name (and the end says what to do), or the disk was full
// from the start; nothing to play, nothing cut.
TEST(Replay, ARecordingStoppedBeforeItsFirstFrameSaysWhy) {
    const std::pair<const char*, const char*> reasons[] = {
        {"PLAIN-LOADED",
         "The recorder build stood aside at the start: the plain plug-in, OffHandHolster.asi, ran "
         "in the same game and did its work alone. To record, move OffHandHolster.asi from the "
         "game folder into OffHandHolster-diagnostics.\n"},
        {"NAME-TAKEN",
         "The recorder recorded nothing: something else had the recording's name, "
         "Tandrel/offhand-recording.txt (a link, or a second name of another file such as the "
         "state file), and nothing is written through it. This file took its place; nothing else "
         "was touched. To record, remove what had that name.\n"},
        {"DISK-RESERVE", "The recording stopped after frame 0 "}};
    for (const auto& [reason, told] : reasons) {
        SCOPED_TRACE(reason);
        Lines stopped = ride();
        stopped.resize(
            static_cast<std::size_t>(std::ranges::find(stopped, "entry") - stopped.begin()));
        stopped.push_back(std::string("stopped ") + reason);
        const Played played = replay(stopped);
        EXPECT_EQ(played.status, 0) << played.output;
        EXPECT_THAT(played.output, HasSubstr(told));
        EXPECT_THAT(played.output, HasSubstr("The replay matches the recording: 0 frames"));
    }
}

// What a crash, a power cut or a transfer leaves of a recording: each whole frame before the
// cut replays, and the end says where the file is cut and how many frames matched (exit 3);
// cut at a frame's end, the recording is whole (exit 0).
TEST(Replay, ARecordingCutAnywherePlaysUpToTheCut) {
    Lines lines = ride();
    lines.resize(frameRange(lines, 3).second + 1);
    const std::size_t headerLines = std::ranges::find(lines, "entry") - lines.begin();
    for (std::size_t kept = 1; kept < lines.size(); ++kept) {
        const std::string whole = joined(Lines(lines.begin(), lines.begin() + kept));
        const long long waits = std::count(lines.begin(), lines.begin() + kept, "wait 0");
        const bool inFrame = kept > headerLines && lines[kept - 1] != "wait 0";
        for (const bool insideLine : {false, true}) {
            SCOPED_TRACE("cut after line " + std::to_string(kept) +
                         (insideLine ? ", inside the next" : ""));
            const std::string& next = lines[kept];
            const std::string bytes =
                whole + (insideLine ? next.substr(0, next.size() / 2 + 1) : "");
            const offhand_sim::Recording recording =
                offhand_sim::parseRecording(bytes, "ride-recording.txt");
            std::ostringstream out;
            const int status = offhand_sim::playRecording(recording, {}, out);
            const long long played = waits + (inFrame ? 1 : 0);
            if (!insideLine && !inFrame && kept > headerLines) {
                EXPECT_EQ(status, 0) << out.str();
                EXPECT_THAT(out.str(), HasSubstr("The replay matches the recording: " +
                                                 std::to_string(played) + " frame"));
                continue;
            }
            EXPECT_EQ(status, 3) << out.str();
            const std::string where =
                insideLine ? "line " + std::to_string(kept + 1) + " is cut inside"
                : kept < 3 ? "the file ends inside its header, after line " + std::to_string(kept)
                : kept <= headerLines ? "the file ends after its header (line " +
                                            std::to_string(kept) + "), before the first frame"
                                      : "the file ends inside frame " + std::to_string(played) +
                                            ", after line " + std::to_string(kept);
            EXPECT_THAT(out.str(), HasSubstr("The recording is cut short: ride-recording.txt: " +
                                             where + ".\nThe replay matches it up to the cut: " +
                                             std::to_string(played) + " frame"))
                << out.str();
            EXPECT_THAT(out.str(), Not(HasSubstr("Difference")));
        }
    }
}

// Zero bytes at the end, as a power cut leaves a file being written; CR LF line ends and a
// byte-order mark, as a Windows tool leaves them: read as the recorder wrote the file.
TEST(Replay, ARecordingThroughAPowerCutOrAWindowsToolReadsAsWritten) {
    const std::string lf = joined(ride());
    std::string crlf;
    for (const std::string& line : ride()) {
        crlf += line + "\r\n";
    }
    const auto play = [](const std::string& bytes) {
        std::ostringstream out;
        const int status = offhand_sim::playRecording(
            offhand_sim::parseRecording(bytes, "ride-recording.txt"), {}, out);
        return Played{status, out.str()};
    };
    const Played plain = play(lf);
    ASSERT_EQ(plain.status, 0) << plain.output;
    for (const std::string& bytes : {crlf, "\xEF\xBB\xBF" + lf, "\xEF\xBB\xBF" + crlf}) {
        const Played played = play(bytes);
        EXPECT_EQ(played.status, 0);
        EXPECT_EQ(played.output, plain.output);
    }
    const Played zeros = play(lf + std::string(4096, '\0'));
    EXPECT_EQ(zeros.status, 3) << zeros.output;
    EXPECT_THAT(zeros.output, HasSubstr("ride-recording.txt: the file ends after line " +
                                        std::to_string(ride().size()) +
                                        " in 4096 zero bytes.\n"
                                        "The replay matches it up to the cut: 28 frames, " +
                                        callsIn(ride()) + " and 4 saves"));
    const std::string cutLine = lf.substr(0, lf.size() - 3);
    const Played cutZeros = play(cutLine + std::string(512, '\0'));
    EXPECT_EQ(cutZeros.status, 3) << cutZeros.output;
    EXPECT_THAT(cutZeros.output,
                HasSubstr("ride-recording.txt: line " + std::to_string(ride().size()) +
                          " is cut inside, then 512 zero bytes.\n"));
    const Played onlyZeros = play(std::string(100, '\0'));
    EXPECT_EQ(onlyZeros.status, 3) << onlyZeros.output;
    EXPECT_THAT(onlyZeros.output, HasSubstr("0 frames"));
}

// Recordings edited to turn the replay against its user: each ends with its exit code, its
// output escaped and cut, its memory bounded by the recorded frame (a huge count is a
// difference at the first call past the frame).
TEST(Replay, AHostileRecordingEndsWithItsExitCodeAndShowsItsTextsEscapedAndCut) {
    struct Case {
        const char* what;
        void (*edit)(Lines&);
        int status;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a component count of 2147483647",
         [](Lines& lines) {
             lines[lineIn(lines, 5, "componentCount")] = "componentCount 257 = 2147483647";
         },
         1,
         {"Difference in frame 5 at position ", "  replayed: componentAtIndex 257 1 "}},
        {"control bytes in the header",
         [](Lines& lines) {
             lines[1] = "plugin \x1B[31m\x07";
             lines[2] = "started \x1B]0;title\x07\xFF";
         },
         0,
         {"plug-in \\x1B[31m\\x07, started \\x1B]0;title\\x07\\xFF, 28 frames"}},
        {"a long header field",
         [](Lines& lines) { lines[1] = "plugin " + std::string(70000, 'v'); },
         0,
         {"plug-in " + std::string(300, 'v') + "... (cut: 70000 characters), started"}},
        {"a long call in a difference",
         [](Lines& lines) {
             std::string& line = lines[lineIn(lines, 14, "animDictExists")];
             line = "animDictExists \"" + std::string(65000, 'd') + "\" = 1";
         },
         1,
         {"  recorded: animDictExists \"" + std::string(284, 'd') +
          "... (cut: 65021 characters)\n"}},
        {"a call longer than a message's room for a usual one",
         [](Lines& lines) {
             std::string& line = lines[lineIn(lines, 14, "animDictExists")];
             line = "animDictExists \"" + std::string(1'000'000, 'd') + "\" = 1";
         },
         1,
         {"  recorded: animDictExists \"" + std::string(284, 'd') +
          "... (cut: 1000021 characters)\n"}},
        {"a hash that the game gives otherwise",
         [](Lines& lines) {
             lines[lineIn(lines, 1, "hashOfName \"INPUT_SPRINT\"")] =
                 "hashOfName \"INPUT_SPRINT\" = 0x12345678";
         },
         1,
         {"hashOfName: \"INPUT_SPRINT\" hashed to 0x12345678, the double's hash is 0x8FFC75D6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines lines = ride();
        c.edit(lines);
        const Played played = replay(lines);
        EXPECT_EQ(played.status, c.status) << played.output.substr(0, 2000);
        for (const std::string& text : c.shown) {
            EXPECT_THAT(played.output, HasSubstr(text)) << played.output.substr(0, 2000);
        }
        std::istringstream output(played.output);
        for (std::string line; std::getline(output, line);) {
            EXPECT_LE(line.size(), 1000u) << line.substr(0, 100);  // two fields of 300 at most
            EXPECT_EQ(line.find_first_of("\x07\x1B\xFF"), std::string::npos) << line;
        }
    }
}

// The recorder keeps the first bytes of a large state file: the replay gives the plug-in those
// and says so at that load.
TEST(Replay, ALoadCutAtTheRecordersLimitGivesThePlugInWhatIsKept) {
    Lines lines = ride();
    std::string& load = lines[frameRange(lines, 1).first];
    ASSERT_EQ(load, "load \"2779093147 1 1\"");
    load += " LOAD-LIMIT 70000";
    const Played played = replay(lines);
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_THAT(played.output,
                HasSubstr("the state file held 70000 bytes; the plug-in is given the first 14, "
                          "which the recording keeps: the rest is not in the recording"));
}

// A load is one of the plug-in's doings: one that the recording has where the plug-in makes
// none, or one that the plug-in makes where the recording has none, is a difference.
TEST(Replay, ALoadIsComparedLikeACall) {
    if (!sim::stateFileEventsVisible()) {
        GTEST_SKIP() << "this platform does not show the plug-in's reads of the state file";
    }
    Lines missing = ride();
    const std::size_t reRead = lineIn(missing, 22, "animDictExists") - 1;
    ASSERT_TRUE(missing[reRead].starts_with("load ")) << missing[reRead];
    Lines extra = missing;
    missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(reRead));
    const Played less = replay(missing);
    EXPECT_EQ(less.status, 1) << less.output;
    EXPECT_THAT(less.output, HasSubstr("Difference in frame 22 at position "));
    EXPECT_THAT(less.output, HasSubstr("  replayed: load \"899611344 0 0\"\n"));

    extra.insert(extra.begin() + static_cast<std::ptrdiff_t>(lineIn(extra, 10, "playerPed")),
                 "load \"2779093147 1 1\"");
    const Played more = replay(extra);
    EXPECT_EQ(more.status, 1) << more.output;
    EXPECT_THAT(more.output, HasSubstr("Difference in frame 10 at position 0 "));
    EXPECT_THAT(more.output, HasSubstr("  recorded: load \"2779093147 1 1\"\n"));
}

// Folded as the recorder folds a ride: frames without change as "same", a walk as "~" lines.
TEST(Replay, AFoldedRecordingPlaysAsTheUnfoldedOne) {
    Lines lines = ride();
    const auto [begin2, end2] = frameRange(lines, 2);
    const auto [begin3, end3] = frameRange(lines, 3);
    std::string changed = "~";
    for (std::size_t i = 0; i < end3 - begin3; ++i) {
        if (lines[begin3 + i] != lines[begin2 + i]) {
            const std::string& line = lines[begin3 + i];
            changed += (changed == "~" ? " " : "; ") + std::to_string(i) + ": " +
                       line.substr(line.find(' ') + 1);
        }
    }
    const auto [begin17, end17] = frameRange(lines, 17);
    const auto [begin18, end18] = frameRange(lines, 18);
    ASSERT_TRUE(std::equal(lines.begin() + begin17, lines.begin() + end17 + 1,
                           lines.begin() + begin18, lines.begin() + end18 + 1));
    lines.erase(lines.begin() + begin18, lines.begin() + end18 + 1);
    lines.insert(lines.begin() + begin18, "same 1");
    lines.erase(lines.begin() + begin3, lines.begin() + end3 + 1);
    lines.insert(lines.begin() + begin3, changed);
    const Played folded = replay(lines);
    EXPECT_EQ(folded.status, 0) << folded.output;
    EXPECT_EQ(folded.output, replay(ride()).output);
}

}  // namespace

namespace {

// UTF-8, as the checkout's path may need: a narrow path is in the code page on Windows.
const std::filesystem::path recordedRidePath{u8"" OFFHAND_SOURCE_DIR
                                             "/tests/tools/default-ride-recording.txt"};

Lines fileLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    Lines lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The frame that line `line` (from 1) of a recording tells, and the position in it of the
// call that the line gives (a "~" line: the entry given).
struct Place {
    long long frame = 0;
    std::size_t position = 0;
};

std::optional<Place> placeOf(const Lines& lines, int line, const offhand::NativeInfo& native) {
    const offhand_sim::Recording recording =
        offhand_sim::parseRecording(joined(lines), "default-ride.txt");
    offhand_sim::RecordedFrames frames(recording);
    while (frames.next()) {
        const offhand::recording::RecordedFrame& frame = frames.frame();
        for (std::size_t i = 0; i < frame.size(); ++i) {
            if (frames.lineOf(frame[i]) == line &&
                frame[i].type == offhand::recording::RecordedItem::Type::native &&
                frame[i].call.hash == native.hash) {
                return Place{frames.number(), i};
            }
        }
    }
    return std::nullopt;
}

// The recorded ride as the recorder DLL wrote it, played by the plug-in as it is now: a change
// to what the plug-in does on the default ride shows here as a difference with its frame.
TEST(RecordedRide, TheCheckedInRecordingPlaysBackAsRecorded) {
    const Played played = replay(fileLines(recordedRidePath));
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_THAT(played.output, HasSubstr("The replay matches the recording"));
}

// A line of the checked-in recording with one answer changed: the frame it tells differs.
TEST(RecordedRide, OneAnswerEditedDivergesAtExactlyItsFrame) {
    namespace natives = offhand::natives;
    struct Case {
        const char* what;
        const offhand::NativeInfo& native;
        bool (*answer)(std::string_view);  // the recorded answer to change
        const char* now;
    };
    const std::string intoReach = realText(offhand::horseReach - 0.5f);
    const std::string outOfReach = realText(offhand::horseReach + 0.5f);
    const Case cases[] = {
        {"a completion", natives::promptHoldCompleted, [](std::string_view a) { return a == "1"; },
         "0"},
        {"a component", natives::componentAtIndex,
         [](std::string_view a) { return a == "0x359EFAD0"; }, "0x359EFAD2"},
        {"a distance into the reach", natives::distanceBetweenCoords,
         [](std::string_view a) { return std::stof(std::string(a)) > offhand::horseReach; },
         intoReach.c_str()},
        {"a distance out of the reach", natives::distanceBetweenCoords,
         [](std::string_view a) { return !(std::stof(std::string(a)) > offhand::horseReach); },
         outOfReach.c_str()},
    };
    const Lines recorded = fileLines(recordedRidePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first call of that native with such an answer, in a full line or a "~" entry.
        Lines lines = recorded;
        std::optional<Place> place;
        for (std::size_t i = 0; i < lines.size() && !place; ++i) {
            std::string& line = lines[i];
            const bool full = line.starts_with(std::string(c.native.name) + " ");
            const bool changed = line.starts_with("~ ");
            if (!full && !changed) {
                continue;
            }
            std::size_t begin = changed ? 2 : 0;
            while (begin < line.size() && !place) {
                std::size_t end = line.find("; ", begin);
                end = end == std::string::npos ? line.size() : end;
                const std::size_t answer = line.rfind("= ", end);
                if (answer != std::string::npos && answer >= begin &&
                    c.answer(std::string_view(line).substr(answer + 2, end - answer - 2))) {
                    const auto at = placeOf(lines, static_cast<int>(i) + 1, c.native);
                    if (at && (full || at->position == std::stoul(line.substr(begin)))) {
                        line.replace(answer + 2, end - answer - 2, c.now);
                        place = at;
                    }
                }
                begin = end + 2;
            }
        }
        ASSERT_TRUE(place) << "no such call in the recorded ride";
        const Played played = replay(lines);
        EXPECT_EQ(played.status, 1);
        EXPECT_THAT(played.output,
                    HasSubstr("Difference in frame " + std::to_string(place->frame) + " at"))
            << played.output;
    }
}

}  // namespace

namespace {

TEST(CommandLine, ReplayTakesOneRecordingAndNoScenarioBeside) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> replay;
        std::string error;
    };
    const Case cases[] = {
        {{"--replay", "r.txt"}, "r.txt", ""},
        {{"--trace", "--replay", "-r.txt"}, "-r.txt", ""},
        {{"--replay"}, std::nullopt, "--replay takes a recording file"},
        {{"--replay", "r.txt", "a.txt"},
         "r.txt",
         "--replay plays its recording, not a scenario file as well"},
        {{"a.txt"}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto got = offhand_sim::parseArguments(c.args);
        EXPECT_EQ(got.replay, c.replay) << testing::PrintToString(c.args);
        EXPECT_EQ(got.error, c.error) << testing::PrintToString(c.args);
    }
}

}  // namespace
