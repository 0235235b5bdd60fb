// The scenario runner: its file format's errors, how it reads files, its progress line,
// timelines that agree with the plug-in's own reach and prompt texts, and its own failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <type_traits>

#ifdef _WIN32
#include <windows.h>
#endif

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "src/holster/component_scan.h"
#include "src/holster/holster_controller.h"
#include "src/holster/holster_prompts.h"
#include "src/recorder/quoted_text.h"
#include "tests/support/full_disk.h"
#include "tools/offhand-sim/arguments.h"
#include "tools/offhand-sim/distance_text.h"
#include "tools/offhand-sim/exit_codes.h"
#include "tools/offhand-sim/progress.h"
#include "tools/offhand-sim/recording_reader.h"
#include "tools/offhand-sim/replay.h"
#include "tools/offhand-sim/ride.h"
#include "tools/offhand-sim/scenario.h"
#include "tools/offhand-sim/scenario_file.h"

namespace {

using offhand_sim::parseScenario;
using offhand_sim::ScenarioError;

// Parses the bytes under the fixed name ride.txt, which the expected messages start with. Only a
// ScenarioError becomes text; another exception leaves the function and fails the test that called
// it.
std::string errorOf(std::string_view bytes) {
    try {
        parseScenario(bytes, "ride.txt");
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "no error";
}

// The same for a file on disk, so that opening and size errors are covered too. A relative path is
// taken from the current folder, which the tests set with a GameFolder.
std::string errorOfFile(const std::string& path) {
    try {
        offhand_sim::loadScenario(path);
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "no error";
}

using namespace std::string_literals;  // for the cases with a NUL byte

// Builds the long scenarios of the frame limit's cases, where the line number in the message
// depends on how many lines come before.
std::string repeated(std::string_view line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += line;
    }
    return out;
}

// Both builds run this table: the reader sees the file's bytes, never a text-mode stream.
TEST(ScenarioFile, NamesTheFileAndLineOfABadLine) {
    // The text is a std::string so that the rows ending in ""s can carry a NUL byte, while the
    // expected message is a prefix. Lines and columns count from 1. The frame limit's second row
    // adds up to 9000000 + 999401 + 600 = 10000001, one too many, because the hold counts at its
    // limit of 600 although it may end sooner.
    const std::pair<std::string, const char*> cases[] = {
        {"wait 5\nbogus 1\n",
         "ride.txt:2: unknown directive \"bogus\" (every directive: scripts/offhand-sim --help)"},
        {"wait 5\nhold-sprnt 5\n",
         "ride.txt:2: unknown directive \"hold-sprnt\"; the nearest is hold-sprint (every "
         "directive: scripts/offhand-sim --help)"},
        {"wiat 5\n",
         "ride.txt:1: unknown directive \"wiat\"; the nearest is wait (every directive: "
         "scripts/offhand-sim --help)"},
        {"Wear 0x1\nwait 5\n", "ride.txt:1: unknown directive \"Wear\"; the nearest is wear"},
        {"# comment\n\nwait five\n", "ride.txt:3: \"five\" is not a number of frames"},
        {"wait 0\n", "ride.txt:1: \"0\" is not a number of frames"},
        {"wait 5\nwear clothing_sp_offhand_000\n", "ride.txt:2: \"wear\" sets up the start"},
        {"horse 1 2\nwait 1\n", "ride.txt:1: expected: horse X Y Z | horse none"},
        {"player 1 two 3\nwait 1\n", "ride.txt:1: \"two\" is not a number"},
        {"wear 0xZZ in hats\nwait 1\n", "ride.txt:1: \"0xZZ\" is not a 32-bit hexadecimal hash"},
        {"state-file \"1 1 1\nwait 1\n", "ride.txt:1: the text \"1 1 1\" has no closing quote"},
        {"state-file \"a\\q\"\nwait 1\n", "ride.txt:1: unknown escape \"\\\\q\""},
        {"state-file \"a\\x4\"\nwait 1\n", "ride.txt:1: \\x takes two hexadecimal digits"},
        {"state-file \"a\\\"\nwait 1\n", "ride.txt:1: the text \"a\\\"\" has no closing quote"},
        {"wait 1\nhold-sprint until \"Saddle Up\"\n",
         "ride.txt:2: no prompt \"Saddle Up\"; there are "},
        {"wait 1\nhold-sprint until sideways\n", "ride.txt:2: no prompt \"sideways\"; there are "},
        {"wait 1\nhold-sprint until \"remove\"\n", "ride.txt:2: no prompt \"remove\""},
        {"wait 1\nhold-sprint until Remove\n", "ride.txt:2: no prompt \"Remove\""},
        {"horse none\n", "ride.txt: the scenario has no steps"},
        // control bytes, wherever they stand; only CR before LF is a line end
        {"wait 1\nwa\0it 2\n"s, "ride.txt:2: control byte 0x00 at column 3"},
        {"wait 1\n\x1a", "ride.txt:2: control byte 0x1A at column 1"},
        {"wait 1\rwait 2\n", "ride.txt:1: control byte 0x0D at column 7"},
        {"wait 1\r\nwait 2\r\r\n", "ride.txt:2: control byte 0x0D at column 7"},
        {"state-file \"\x7f\"\nwait 1\n", "ride.txt:1: control byte 0x7F at column 13"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFwait 1\n",
         "ride.txt:1: unknown directive \"\\xEF\\xBB\\xBFwait\""},
        // every directive takes exactly its arguments
        {"wait 1\nhold-sprint until \"Remove Off-Hand\" now please\n",
         "ride.txt:2: only a comment may follow a closing quote, not \"now please\""},
        {"wait 1\nhold-sprint until x y \"Remove Off-Hand\"\n",
         "ride.txt:2: expected: hold-sprint FRAMES | hold-sprint until PROMPT (PROMPT: remove"},
        {"wait 1\nhold-sprint until\n", "ride.txt:2: expected: hold-sprint FRAMES | hold-sprint"},
        {"state-file \"a\"b\"\nwait 1\n",
         "ride.txt:1: only a comment may follow a closing quote, not \"b\\\"\""},
        {"state-file a\"b\"\nwait 1\n", "ride.txt:1: a quote inside the word \"a\\\"\""},
        {"state-file \"1\" \"2\"\nwait 1\n", "ride.txt:1: only a comment may follow"},
        {"state-file none please\nwait 1\n", "ride.txt:1: expected: state-file none"},
        {"wait 1 2\n", "ride.txt:1: expected: wait FRAMES"},
        {"wait \"1\"\n", "ride.txt:1: expected: wait FRAMES"},
        {"\"wait\"\n", "ride.txt:1: a line starts with a directive, not the text \"wait\""},
        {"walk-to horse 1 2\n", "ride.txt:1: expected: walk-to horse FRAMES | walk-to X Y Z"},
        {"walk-to horse 0 0 5\n", "ride.txt:1: expected: walk-to horse FRAMES | walk-to X Y Z"},
        {"hold-time 5 5\nwait 1\n", "ride.txt:1: expected: hold-time FRAMES"},
        {"wear clothing_sp_offhand_000 in\nwait 1\n", "ride.txt:1: expected: wear COMPONENT"},
        {"wait 1\ngame-wears \"hat\"\n", "ride.txt:2: a game name or 0x hash is a word"},
        // a word that a form spells out stands only as written, never for another
        {"horse foo\nwait 1\n", "ride.txt:1: expected: horse X Y Z | horse none"},
        {"state-file foo\nwait 1\n",
         "ride.txt:1: expected: state-file none | state-file no-folder | state-file \"TEXT\""},
        {"wait 1\nstate-file nothing\n", "ride.txt:2: expected: state-file none | state-file"},
        {"wait 1\nwalk-to hrse 5\n",
         "ride.txt:2: expected: walk-to horse FRAMES | walk-to X Y Z FRAMES"},
        {"wait 1\nhold-sprint untl remove\n",
         "ride.txt:2: expected: hold-sprint FRAMES | hold-sprint until PROMPT"},
        {"wear 0x1 on hats\nwait 1\n",
         "ride.txt:1: expected: wear COMPONENT | wear COMPONENT in CATEGORY"},
        // the start takes each of its directives once (wear as often as wanted)
        {"horse 1 0 0\nhorse 2 0 0\nwait 1\n",
         "ride.txt:2: \"horse\" is given twice, on line 1 and on line 2; the start takes it once"},
        {"horse none\n\n# again\nhorse 2 0 0\nwait 1\n",
         "ride.txt:4: \"horse\" is given twice, on line 1 and on line 4"},
        {"state-file none\nstate-file \"1 1 1\"\nwait 1\n",
         "ride.txt:2: \"state-file\" is given twice, on line 1 and on line 2"},
        {"player 1 0 0\nwear 0x1 in hats\nplayer 1 0 0\nwait 1\n",
         "ride.txt:3: \"player\" is given twice, on line 1 and on line 3"},
        {"hold-time 5\nhold-time 6\nwait 1\n", "ride.txt:2: \"hold-time\" is given twice"},
        // the whole scenario plays at most ten million frames, a "hold-sprint until" counted
        // at its limit
        {repeated("wait 1000000\n", 10) + "wait 1\n",
         "ride.txt:11: with this step the scenario comes to 10000001 frames, more than the "
         "10000000 a run may take"},
        {repeated("wait 1000000\n", 9) + "wait 999401\nhold-sprint until remove\n",
         "ride.txt:11: with this step the scenario comes to 10000001 frames"},
        // bytes of 0x80 and more are shown escaped
        {"wait 1\nbogus\xC3\xA9\n", "ride.txt:2: unknown directive \"bogus\\xC3\\xA9\""},
        {"wait 1\nwait \xFF\n", "ride.txt:2: \"\\xFF\" is not a number of frames"},
        // numbers: finite decimal floats only
        {"player nan 0 0\nwait 1\n", "ride.txt:1: \"nan\" is not a number"},
        {"player 0 inf 0\nwait 1\n", "ride.txt:1: \"inf\" is not a number"},
        {"horse -infinity 0 0\nwait 1\n", "ride.txt:1: \"-infinity\" is not a number"},
        {"player 0x1p3 0 0\nwait 1\n", "ride.txt:1: \"0x1p3\" is not a number"},
        {"player 1e 0 0\nwait 1\n", "ride.txt:1: \"1e\" is not a number"},
        {"player . 0 0\nwait 1\n", "ride.txt:1: \".\" is not a number"},
        {"player 1.2.3 0 0\nwait 1\n", "ride.txt:1: \"1.2.3\" is not a number"},
        {"player +-1 0 0\nwait 1\n", "ride.txt:1: \"+-1\" is not a number"},
        {"player - 0 0\nwait 1\n", "ride.txt:1: \"-\" is not a number"},
        {"player .e1 0 0\nwait 1\n", "ride.txt:1: \".e1\" is not a number"},
        {"player 1e+ 0 0\nwait 1\n", "ride.txt:1: \"1e+\" is not a number"},
        {"player 5f 0 0\nwait 1\n", "ride.txt:1: \"5f\" is not a number"},
        {"player 1,5 0 0\nwait 1\n", "ride.txt:1: \"1,5\" is not a number"},
        {"player 3.5e38 0 0\nwait 1\n", "ride.txt:1: \"3.5e38\" is out of a float's range"},
        {"player 1e-50 0 0\nwait 1\n", "ride.txt:1: \"1e-50\" is out of a float's range"},
        // a long token is quoted in part
        {"wait 1\n" + std::string(1'000'000, 'a') + "\n",
         "ride.txt:2: unknown directive \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"... "
         "(1000000 characters)"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string error = errorOf(text);
        // Comparing the start lets a row leave out the usage text or the list of prompts that ends
        // a message.
        EXPECT_THAT(error, testing::StartsWith(expected)) << text.substr(0, 80);
        // Holds the messages short whatever the input: the row with a million letters would fail
        // here if its token were quoted whole. The texts shown on a failure are cut to 80
        // characters for the same reason.
        EXPECT_LT(error.size(), 200u) << text.substr(0, 80);
    }
}

TEST(ScenarioFile, ReadsTheStartAndTheSteps) {
    // One scenario mixes what a file may hold: a byte order mark, CRLF and LF line ends, comments
    // after words and right behind a closing quote, and a last line without a line end.
    const auto scenario = parseScenario(
        "\xEF\xBB\xBFwear clothing_sp_offhand_000   # on the left hip\r\n"
        "wear 0x12345678 in hats\n"
        "state-file \"123 1 1\\n# not a comment\\x01\"\n"
        "horse none\n"
        "player +1.5 -2e1 1e-40\r\n"
        "hold-time 7\n"
        "walk-to horse 10\n"
        "hold-sprint until " +
            offhand::quoting::quotedText(offhand::removePromptText) +
            "# done\n"
            "hold-sprint until retrieve\n"
            "game-wears clothing_sp_offhand_000\n"
            "state-file \"1\\\\\" # a backslash ends the text\n"
            "state-file no-folder",
        "ride.txt");
    ASSERT_EQ(scenario.wearing.size(), 2u);
    EXPECT_EQ(scenario.wearing[0].component, sim::gameHash("clothing_sp_offhand_000"));
    EXPECT_EQ(scenario.wearing[1].category, sim::gameHash("hats"));
    // Inside quotes # is text, and the two escapes have become a line feed and the byte 0x01.
    EXPECT_EQ(scenario.stateFile.text, "123 1 1\n# not a comment\x01");
    EXPECT_FALSE(scenario.hasHorse);
    EXPECT_EQ(scenario.player.x, 1.5f);
    EXPECT_EQ(scenario.player.y, -20.0f);
    EXPECT_EQ(scenario.player.z, 1e-40f);
    // 1e-40 is below the smallest normal float, about 1.18e-38, so it survives only as a
    // subnormal. The check above alone could pass with both sides flushed to zero, which this one
    // rules out. 1e-50, too small even for a subnormal, is refused in the table of errors.
    EXPECT_GT(scenario.player.z, 0.0f);
    EXPECT_EQ(scenario.holdFrames, 7);
    // The walk is the first step, and from there on a state-file line is a step and no longer part
    // of the start. That makes six: the walk, two holds, game-wears and two state-file lines.
    ASSERT_EQ(scenario.steps.size(), 6u);
    EXPECT_EQ(scenario.steps[1].prompt, offhand::removePromptText);
    // The step keeps its own text for the timeline, without the comment that stood directly behind
    // the quote.
    EXPECT_EQ(scenario.steps[1].text,
              "hold-sprint until " + offhand::quoting::quotedText(offhand::removePromptText));
    EXPECT_EQ(scenario.steps[2].prompt, offhand::retrievePromptText);
    // The file has two backslashes before the quote. They are one escaped backslash, so the quote
    // still closes the text.
    EXPECT_EQ(scenario.steps[4].stateFile.text, "1\\");
    EXPECT_EQ(scenario.steps[5].stateFile.kind, offhand_sim::StateFileSetup::Kind::noFolder);
    // The walk gives its 10 frames and the two holds count at their limit, 10 + 2 * 600 = 1210.
    // The game-wears and state-file steps add no frames.
    EXPECT_EQ(scenario.mostFrames, 10 + 2 * offhand_sim::holdUntilLimit);
}

// A number may start with its point and end with it; its sign and exponent as C writes them.
TEST(ScenarioFile, ReadsANumberThatStartsOrEndsWithItsPoint) {
    // The values are ones that a float holds exactly, such as 0.25 for -2.5e-1 without its sign,
    // so the comparison below can ask for equality.
    const std::pair<const char*, float> cases[] = {
        {".5", 0.5f},   {"-.5", -0.5f},   {"+.5", 0.5f},       {"5.", 5.0f},
        {"00.5", 0.5f}, {"1E+2", 100.0f}, {"-2.5e-1", -0.25f},
    };
    for (const auto& [text, value] : cases) {
        const std::string line = "player "s + text + " 0 0\nwait 1\n";
        EXPECT_EQ(errorOf(line), "no error") << text;
        EXPECT_EQ(parseScenario(line, "ride.txt").player.x, value) << text;
    }
}

TEST(ScenarioFile, AQuotedTextReadsBackAsItWas) {
    // The text has a backslash, quotes, a line feed, a tab, control bytes and bytes above 0x7F.
    // Unescaped, the line feed would end the directive and the control bytes would be refused, so
    // the round trip needs the writer's escapes and the reader's to agree.
    const std::string text = "a\\b \"c\"\n\t\x01\x7f\xC3\xA9";
    const auto scenario = parseScenario(
        "state-file " + offhand::quoting::quotedText(text) + "\nwait 1\n", "ride.txt");
    EXPECT_EQ(scenario.stateFile.text, text);
}

TEST(ScenarioFile, AnUnknownHolsterGetsTheNamesThePlugInKnowsAndHowToGiveAHash) {
    // A name and a hash take the same path: without a category, neither can be placed unless it is
    // one of the plug-in's own holsters.
    for (const char* line : {"wear clothing_typo_holster", "wear 0x12345678"}) {
        const std::string error = errorOf(line + "\nwait 1\n"s);
        EXPECT_THAT(error, testing::HasSubstr("is no off-hand holster the plug-in knows")) << line;
        // The names come from the plug-in's own table, so a holster added there must show up in
        // this message too.
        for (const char* name : offhand::offHandComponentNames) {
            EXPECT_THAT(error, testing::HasSubstr(name)) << line;
        }
        EXPECT_THAT(error, testing::HasSubstr(line + " in CATEGORY"s)) << line;
        EXPECT_THAT(error, testing::HasSubstr("0x hash")) << line;
    }
    // A step of the ride is held to the same rule as the start, and its hint repeats the directive
    // that was used.
    EXPECT_THAT(errorOf("wait 1\ngame-wears hat_001\n"),
                testing::HasSubstr("needs its category: game-wears hat_001 in CATEGORY"));
}

TEST(ScenarioFile, ThePromptsGoByNameOrByTheirTextsAsThePlugInShowsThem) {
    const auto scenario = parseScenario(
        "wait 1\nhold-sprint until remove\nhold-sprint until retrieve\n"
        "hold-sprint until " +
            offhand::quoting::quotedText(offhand::retrievePromptText) + "\n",
        "ride.txt");
    // The wait is step 0, so the three holds are steps 1 to 3.
    ASSERT_EQ(scenario.steps.size(), 4u);
    EXPECT_EQ(scenario.steps[1].prompt, offhand::removePromptText);
    EXPECT_EQ(scenario.steps[2].prompt, offhand::retrievePromptText);
    EXPECT_EQ(scenario.steps[3].prompt, offhand::retrievePromptText);
    // Compared whole, unlike the rows of the error table, so that the list of prompts is pinned to
    // its end, names and quoted texts both.
    EXPECT_EQ(errorOf("wait 1\nhold-sprint until sideways\n"),
              "ride.txt:2: no prompt \"sideways\"; there are remove (" +
                  offhand::quoting::quotedText(offhand::removePromptText) + ") or retrieve (" +
                  offhand::quoting::quotedText(offhand::retrievePromptText) + ")");
}

TEST(ScenarioFile, SaysWhyAFileCannotBeOpened) {
    // The relative paths below are looked up in this folder, whose Tandrel serves as the folder
    // that is refused.
    const sim::GameFolder folder;
    // The unnamed stream closes at the end of the statement, so the file is complete before a load
    // opens it.
    std::ofstream("plain.txt") << "wait 1\n";
    const std::pair<const char*, const char*> cases[] = {
        {"missing.txt", "missing.txt: cannot be opened: there is no such file"},
        {"nowhere/ride.txt", "nowhere/ride.txt: cannot be opened: there is no such file"},
        {"Tandrel", "Tandrel: cannot be opened: it is a folder"},
        {"Tandrel/", "Tandrel/: cannot be opened: it is a folder"},
        {"plain.txt/", "plain.txt/: cannot be opened: there is no such file"},
        {"plain.txt/x", "plain.txt/x: cannot be opened: there is no such file"},
        {"caf\xC3\xA9.txt", "caf\\xC3\\xA9.txt: cannot be opened: there is no such file"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(errorOfFile(path), expected);
    }
}

// Windows opens a device for these names, whatever the extension or case, and a read of one
// can wait for ever; both builds refuse them before asking the file system.
TEST(ScenarioFile, NamesThatWindowsKeepsForDevicesAreRefusedInBothBuilds) {
    // The second column is the device's name as the path spells it, with its case kept. The folder
    // before it, everything from the first dot, a trailing space and a colon are left off:
    // "con.tar.gz" gives "con" and "nul .txt" gives "nul". The last row is COM with a superscript
    // one, in UTF-8.
    const std::pair<const char*, const char*> reserved[] = {
        {"nul", "nul"},           {"NUL.txt", "NUL"},
        {"con.tar.gz", "con"},    {"Aux.txt", "Aux"},
        {"prn", "prn"},           {"com1.txt", "com1"},
        {"COM9", "COM9"},         {"lpt1.dat", "lpt1"},
        {"LpT9.txt", "LpT9"},     {"nul .txt", "nul"},
        {"dir/aux.txt", "aux"},   {"dir\\con", "con"},
        {"conin$.txt", "conin$"}, {"CONOUT$", "CONOUT$"},
        {"con:", "con"},          {"com\xC2\xB9.txt", "com\xC2\xB9"},
    };
    for (const auto& [path, device] : reserved) {
        EXPECT_EQ(offhand_sim::reservedDeviceName(path), device) << path;
    }
    // Near misses that have to stay usable: a longer name, a port number outside 1 to 9, a device
    // name as the folder or as the extension, and an empty path.
    for (const char* path : {"null.txt", "auxiliary.txt", "com10.txt", "com0.txt", "lpt.txt",
                             "con_ride.txt", "aux/ride.txt", "ride.nul", "xcon.txt", ""}) {
        EXPECT_EQ(offhand_sim::reservedDeviceName(path), "") << path;
    }
    // No such folder is set up here. The message about the device shows that the name was judged
    // before the file was looked for, which would have ended in "there is no such file".
    EXPECT_EQ(errorOfFile("dir/Aux.txt"),
              "dir/Aux.txt: cannot be opened: \"Aux\" is a name that Windows keeps for a device");
}

// Windows keeps these out of file names (and its file search takes " < > as wildcards, so that a
// Windows build would find another file): both builds refuse them, a file of that name here or not.
TEST(ScenarioFile, NamesThatWindowsCannotHoldAreRefusedInBothBuilds) {
    const sim::GameFolder folder;
    for (const char c : std::string_view("\"<>|*?")) {
        const std::string name = std::string("a") + c + "b.txt";
        // Where the system allows the name, the file now exists, so the refusal cannot come from
        // its absence. Where it does not, the stream fails without throwing and the load must give
        // the same message.
        std::ofstream(name) << "wait 1\n";
        EXPECT_EQ(errorOfFile(name), name + ": cannot be opened: its name holds " +
                                         offhand::quoting::quotedText(std::string(1, c)) +
                                         ", which Windows keeps out of file names");
    }
}

// A scenario larger than the runner plays is refused by its size, before it is read.
TEST(ScenarioFile, AFileLargerThanAScenarioMayBeIsRefusedBeforeItIsRead) {
    const sim::GameFolder folder;
    // resize_file needs a file that is already there, so an empty one is made and closed first.
    std::ofstream("huge.txt").close();
    // 16 MiB is 16777216 bytes, and one more is the smallest size that is refused.
    std::filesystem::resize_file("huge.txt", offhand_sim::maxScenarioBytes + 1);
    EXPECT_EQ(errorOfFile("huge.txt"),
              "huge.txt: cannot be read: it holds 16777217 bytes, more "
              "than the 16 MiB that a scenario may hold");
    std::filesystem::resize_file("huge.txt", offhand_sim::maxScenarioBytes);
    // A file of exactly the limit is read. Growing it filled it with zero bytes, so the complaint
    // moves from the size to the first byte, which tells that the limit itself is allowed.
    EXPECT_EQ(errorOfFile("huge.txt"), "huge.txt:1: control byte 0x00 at column 1");
}

#ifdef _WIN32
// Windows refuses to open a file that another program holds open without sharing, as root too.
TEST(ScenarioFile, AFileHeldOpenByAnotherProgramSaysSo) {
    const sim::GameFolder folder;
    std::ofstream("held.txt") << "wait 1\n";
    // A share mode of 0 makes Windows refuse other opens for as long as this handle lives.
    const HANDLE held = CreateFileW(L"held.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(errorOfFile("held.txt"), "held.txt: cannot be opened: another program holds it open");
    // Closed before the second load, which must now succeed: the refusal came from the handle and
    // not from the file.
    CloseHandle(held);
    EXPECT_EQ(errorOfFile("held.txt"), "no error") << "released";
}
#else
// As root every file can be read: the run as an unprivileged user (ctest's
// offhand_sim_unreadable_as_player) is where this case runs.
TEST(ScenarioFileAsPlayer, AnUnreadableFileSaysSo) {
    const sim::GameFolder folder;
    std::ofstream("locked.txt") << "wait 1\n";
    std::filesystem::permissions("locked.txt", std::filesystem::perms::none);
    // Tried out rather than asked by user id: where the file opens in spite of having no
    // permissions, the message below cannot be brought about.
    if (std::ifstream("locked.txt").is_open()) {
        GTEST_SKIP() << "a file without read permission can be read here (as root)";
    }
    EXPECT_EQ(errorOfFile("locked.txt"), "locked.txt: cannot be opened: no permission to read it");
}
#endif

// Lines are counted in 64 bits, from the reader's count through the step to the timeline: a
// scenario of more than 2^31 lines (2 GiB, too large to write here) names them as they are.
TEST(ScenarioFile, LineNumbersPast32BitsAreShownAsTheyAre) {
    // These two stop the build, not just the test, if the line number is narrowed again.
    static_assert(std::is_same_v<offhand_sim::LineNumber, std::int64_t>);
    static_assert(std::is_same_v<decltype(offhand_sim::Step::line), offhand_sim::LineNumber>);
    auto scenario = parseScenario("\nwait 1\n", "ride.txt");
    ASSERT_EQ(scenario.steps.at(0).line, 2);
    const offhand_sim::LineNumber past32Bits = offhand_sim::LineNumber{1} << 31;
    scenario.steps[0].line += past32Bits;
    std::ostringstream out;
    offhand_sim::playScenario(scenario, {}, out);
    EXPECT_THAT(out.str(), testing::HasSubstr("        line 2147483650: wait 1\n"));
}

TEST(ScenarioFile, TheHeaderShowsTheFileNameEscaped) {
    const sim::GameFolder folder;
    // The u8 path makes the file under its Unicode name whatever the code page is. The load then
    // has to find the same file from UTF-8 bytes.
    std::ofstream(std::filesystem::path(u8"caf\u00e9 \u00e0.txt")) << "wait 1\n";
    const auto scenario = offhand_sim::loadScenario("caf\xC3\xA9 \xC3\xA0.txt");
    EXPECT_EQ(scenario.name, "caf\\xC3\\xA9 \\xC3\\xA0.txt");
    std::ostringstream out;
    offhand_sim::playScenario(scenario, {}, out);
    EXPECT_THAT(out.str(), testing::StartsWith("Scenario caf\\xC3\\xA9 \\xC3\\xA0.txt: "));
}

TEST(ScenarioFile, LoadsTheFileAsBytes) {
    const sim::GameFolder folder;
    {
        // Binary, so that Windows writes the line ends as they stand here. The block closes the
        // file before it is loaded.
        std::ofstream out("ride.txt", std::ios::binary);
        out << "state-file \"1 1 1\"\r\nwait 1\r\n";
    }
    EXPECT_EQ(offhand_sim::loadScenario("ride.txt").stateFile.text, "1 1 1");
    {
        std::ofstream out("ride.txt", std::ios::binary);
        out << "wait 1\n\x1a"
               "wait 2\n";  // Ctrl-Z, which ends a text-mode read on Windows
    }
    EXPECT_THAT(errorOfFile("ride.txt"), testing::StartsWith("ride.txt:2: control byte 0x1A"));
}

// The texts come from the plug-in's header, so that a new prompt text still passes here.
TEST(DefaultRide, ShowsBothPromptsCompletingAndEveryWriteInOrder) {
    const auto scenario =
        offhand_sim::loadScenario(OFFHAND_SOURCE_DIR "/scenarios/default-ride.txt");
    std::ostringstream out;
    EXPECT_EQ(offhand_sim::playScenario(scenario, {}, out), 0);
    const std::string timeline = out.str();
    const std::string remove = offhand::quoting::quotedText(offhand::removePromptText);
    const std::string retrieve = offhand::quoting::quotedText(offhand::retrievePromptText);
    std::size_t at = 0;
    // A list of texts that must follow one another. What stands between them in the timeline is
    // passed over, so an added event does not break the test but a missing or reordered one does.
    for (const std::string& line :
         {remove + " shown", "sprint held"s, remove + " completed", "clip \"unholster\" played"s,
          "clothing_sp_offhand_000 removed"s, "SP_WEAPON_DUALWIELD off"s,
          "state file written: \"899611344 0 1\""s, retrieve + " shown",
          "state file written: \"899611344 0 0\""s, "the game puts on clothing_sp_offhand_000"s,
          "clothing_sp_offhand_000 stripped"s, retrieve + " completed", "clip \"holster\" played"s,
          "clothing_sp_offhand_000 put on"s, "SP_WEAPON_DUALWIELD on"s,
          "state file written: \"899611344 1 0\""s, "state file written: \"899611344 1 1\""s,
          "out of reach; " + remove + " hidden",
          "End after 542 frames: wearing clothing_sp_offhand_000, dual wield "
          "on, state file \"899611344 1 1\""s}) {
        // The search goes on from the start of the last match and not from its end, so that
        // several events on one frame's line can be found in turn.
        const std::size_t found = timeline.find(line, at);
        // Stops at the first miss, because the searches after it would start from npos and fail as
        // well.
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n"
                                            << timeline;
        at = found;
    }
}

// What a timeline must agree with: the plug-in offers a prompt only within its reach, hides
// every prompt out of it, and "within reach" / "out of reach" follow the printed distance.
// Returns the disagreements, one per line.
std::string disagreements(const std::string& timeline, float reach) {
    // Group 1 is the frame, group 2 the distance and group 4 the events behind two spaces. Lines
    // of another shape, such as the header and the steps' lines, do not match and are skipped.
    static const std::regex frameLine(R"(^ *([0-9]+) +([0-9.]+|nan)(  (.*))?$)");
    // The quoted part steps over backslash escapes, so an escaped quote within a prompt's text
    // does not end it.
    static const std::regex promptEvent(R"(^("(?:[^"\\]|\\.)*") (shown|hidden|completed)$)");
    std::string out;
    std::set<std::string> shownPrompts;
    bool inReach = false;
    bool first = true;
    std::istringstream lines(timeline);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, frameLine)) {
            continue;
        }
        // A distance equal to the reach counts as within it, and so does nan, for which "greater
        // than the reach" is false.
        const bool here = m[2] == "nan" || !(std::stod(m[2]) > reach);
        const std::string events = m[4];
        const bool saysWithin = events.find("within reach of the horse") != std::string::npos;
        const bool saysOut = events.find("out of reach") != std::string::npos;
        // A line that says "within reach" or "out of reach" must fit its distance, and a line that
        // says neither must be on the same side as the line before. With a reach of 3, a silent
        // line at 2.35 after one at 3.20 is reported. The first line has nothing before it to
        // compare with.
        if (saysWithin ? !here : saysOut ? here : (!first && here != inReach)) {
            out += "distance and reach disagree: " + line + "\n";
        }
        first = false;
        inReach = here;
        std::size_t start = 0;
        while (start <= events.size()) {
            // Splits the events at "; ". Without a further separator the end is the text's size,
            // and the start then moves past it and ends the loop: "a; b" gives starts 0, 3 and 6.
            // An empty text takes one pass with an empty event, which matches nothing.
            const std::size_t end = std::min(events.find("; ", start), events.size());
            const std::string event = events.substr(start, end - start);
            start = end + 2;
            // This refills m, so the distance and the events of the frame's line have to be taken
            // out of it before the loop.
            if (!std::regex_match(event, m, promptEvent)) {
                continue;
            }
            if (m[2] == "shown") {
                if (!here) {
                    out += "shown out of reach: " + line + "\n";
                }
                // Remembered even when it was just reported, so that a later "completed" or
                // "hidden" is judged by what the timeline shows and one fault does not bring up
                // others.
                shownPrompts.insert(m[1]);
            } else if (m[2] == "hidden") {
                shownPrompts.erase(m[1]);
            } else if (!shownPrompts.contains(m[1])) {
                out += "completed while not shown: " + line + "\n";
            }
        }
        // Looked at after all the line's events, so that leaving the reach and hiding the prompt
        // may stand on one line in either order.
        if (!here && !shownPrompts.empty()) {
            out += "a prompt stays shown out of reach: " + line + "\n";
        }
    }
    return out;
}

TEST(ShippedScenarios, PlayToTheirEndWithTimelinesThatAgreeWithThePlugInsReach) {
    int played = 0;
    // UTF-8 both ways, as the checkout's path may need: a narrow path is in the code page on
    // Windows, and the runner takes UTF-8.
    const std::filesystem::path scenarios{u8"" OFFHAND_SOURCE_DIR "/scenarios"};
    for (const auto& entry : std::filesystem::directory_iterator(scenarios)) {
        // The path's UTF-8 bytes are copied one by one into a plain string, because the runner
        // takes a std::string and char8_t text does not convert to one by itself.
        const std::u8string path = entry.path().u8string();
        const auto scenario = offhand_sim::loadScenario(std::string(path.begin(), path.end()));
        std::ostringstream out;
        EXPECT_EQ(offhand_sim::playScenario(scenario, {}, out), 0) << scenario.name << "\n"
                                                                   << out.str();
        EXPECT_EQ(disagreements(out.str(), offhand::horseReach), "") << scenario.name;
        // A scenario added to the folder must complete at least one prompt, or it fails here.
        EXPECT_THAT(out.str(), testing::HasSubstr(" completed")) << scenario.name;
        ++played;
    }
    // Without this, an empty folder would pass with nothing played.
    EXPECT_GE(played, 4);
}

// The checker above finds the fault of a runner that keeps a reach of its own.
TEST(ShippedScenarios, TheTimelineCheckFindsAReachThatIsNotThePlugIns) {
    const auto scenario =
        offhand_sim::loadScenario(OFFHAND_SOURCE_DIR "/scenarios/default-ride.txt");
    std::ostringstream out;
    offhand_sim::playScenario(scenario, {}, out);
    // With a reach half a unit too small, a prompt shown between the two reaches looks as if it
    // were offered too far away.
    EXPECT_THAT(disagreements(out.str(), offhand::horseReach - 0.5f),
                testing::HasSubstr("shown out of reach"));
    // With one half a unit too large, a line that says "out of reach" just beyond the real reach
    // has a distance that the checker takes as within.
    EXPECT_THAT(disagreements(out.str(), offhand::horseReach + 0.5f),
                testing::HasSubstr("distance and reach disagree"));
}

TEST(DefaultRide, AHoldThatNeverCompletesFailsTheRide) {
    // With no horse the remove prompt cannot complete, so the hold runs to its limit.
    const auto scenario =
        parseScenario("horse none\nplayer 50 0 0\nhold-sprint until remove\n", "far.txt");
    std::ostringstream out;
    // The status is 1, the ride's own failure, and not exitFault, which is kept for failures of
    // the runner.
    EXPECT_EQ(offhand_sim::playScenario(scenario, {}, out), 1);
    EXPECT_THAT(out.str(), testing::HasSubstr("did not complete within 600 frames"));
}

TEST(CommandLine, TakesOneScenarioFileAtMostAndEndsOptionsAtTwoDashes) {
    struct Case {
        std::vector<std::string> args;
        std::string path;
        bool trace;
        bool help;
        std::string error;
    };
    const std::string fallback = "scenarios/default-ride.txt";
    // Parsing goes on after an error: "--bogus --help" still asks for help, and "-replay r.txt"
    // still takes r.txt as the scenario. With two files the path stays at the default. Everything
    // behind "--" is a file, even when it starts with a dash.
    const Case cases[] = {
        {{}, fallback, false, false, ""},
        {{"--trace", "a.txt"}, "a.txt", true, false, ""},
        {{"--", "--trace"}, "--trace", false, false, ""},
        {{"-"}, "-", false, false, ""},
        {{"a.txt", "b.txt"}, fallback, false, false, "one scenario file at most, not 2"},
        {{"a.txt", "--", "-b"}, fallback, false, false, "one scenario file at most, not 2"},
        {{"--native"},
         fallback,
         false,
         false,
         "--native is scripts/offhand-sim's choice of build and comes first, before the "
         "runner's arguments (every option: offhand-sim --help)"},
        {{"--bogus", "--help"},
         fallback,
         false,
         true,
         "unknown option --bogus (every option: offhand-sim --help)"},
        {{"--tracee"},
         fallback,
         false,
         false,
         "unknown option --tracee; the nearest is --trace (every option: offhand-sim --help)"},
        {{"-replay", "r.txt"},
         "r.txt",
         false,
         false,
         "unknown option -replay; the nearest is --replay (every option: offhand-sim --help)"},
        {{"-h"}, fallback, false, true, ""},
    };
    for (const Case& c : cases) {
        const auto got = offhand_sim::parseArguments(c.args);
        // The arguments are printed with each check, since the rows have no names of their own.
        const std::string shown = testing::PrintToString(c.args);
        EXPECT_EQ(got.path, c.path) << shown;
        EXPECT_EQ(got.options.trace, c.trace) << shown;
        EXPECT_EQ(got.help, c.help) << shown;
        EXPECT_EQ(got.error, c.error) << shown;
    }
}

TEST(CommandLine, PictureTakesTheFileThatFollowsIt) {
    struct Case {
        std::vector<std::string> args;
        // No value means that nothing followed --picture. An empty string means that an empty name
        // was given, which is kept and refused with a message of its own.
        std::optional<std::string> picture;
        std::string error;
    };
    const Case cases[] = {
        {{"--picture", "ride.svg", "a.txt"}, "ride.svg", ""},
        {{"--picture", "--trace"}, "--trace", ""},  // as it stands, as --replay's file
        {{"--picture"}, std::nullopt, "--picture takes the file to draw the ride in (an SVG)"},
        {{"a.txt", "--trace", "--picture"},
         std::nullopt,
         "--picture takes the file to draw the ride in (an SVG)"},
        {{"--picture", ""},
         "",
         "--picture takes the file to draw the ride in (an SVG), not an empty name"},
    };
    for (const Case& c : cases) {
        const auto got = offhand_sim::parseArguments(c.args);
        EXPECT_EQ(got.picture, c.picture) << testing::PrintToString(c.args);
        EXPECT_EQ(got.error, c.error) << testing::PrintToString(c.args);
    }
}

// Plays a scenario from its text with the default options and gives what was printed. The status
// is dropped, so a test that cares whether the ride failed has to call playScenario itself.
std::string timelineOf(std::string_view bytes) {
    std::ostringstream out;
    offhand_sim::playScenario(parseScenario(bytes, "ride.txt"), {}, out);
    return out.str();
}

// A float as the file writes it (shortest) and as the timeline shows it (that many decimals).
std::string written(float value) {
    // to_chars writes no NUL, so the string is made from the start of the buffer and the end
    // pointer that it returns. The shortest form reads back as the same float, which lets a test
    // put an exact float into a scenario.
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}
// Fixed notation, rounded to the given number of decimals, as the timeline's distance column has
// it.
std::string decimals(float value, int digits) {
    char text[32];
    return {text,
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits).ptr};
}

// The digits pinned, at the shipped reach and at one that no float holds exactly (3.6, which the
// float 3.6 stands a little below): each text, read back as the float that the plug-in would
// hold, stands on the distance's side of the reach, in as few digits as that takes.
TEST(DistanceDigits, ReadBackAsAFloatStandOnTheDistancesSideOfTheReach) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float reach;
        float distance;
        const char* shown;
    } cases[] = {
        {3.0f, 3.0f, "3.00"},
        {3.0f, std::nextafter(3.0f, 4.0f), "3.0000002"},
        {3.0f, 3.004f, "3.004"},
        {3.0f, 2.996f, "3.00"},
        {3.0f, 0.0f, "0.00"},
        {3.6f, 3.6f, "3.60"},
        {3.6f, std::nextafter(3.6f, 4.0f), "3.6000001"},
        {3.6f, std::nextafter(3.6f, 3.0f), "3.60"},
        {3.6f, 3.6001f, "3.6001"},
        {3.6f, 3.604f, "3.604"},
        {3.6f, 3.596f, "3.60"},
        {3.6f, 3.5999f, "3.60"},
        {3.6f, nan, "nan"},
    };
    for (const auto& c : cases) {
        const std::string shown = offhand_sim::distanceText(c.distance, c.reach);
        SCOPED_TRACE("reach " + written(c.reach) + ", distance " + written(c.distance));
        EXPECT_EQ(shown, c.shown);
        // A NaN is on neither side of the reach, so its text alone is checked.
        if (!std::isnan(c.distance)) {
            float readBack = 0.0f;
            // Read back as a float on purpose. As a double, 3.60 would be a little more than the
            // float 3.6 and would land on the wrong side of that reach.
            std::from_chars(shown.data(), shown.data() + shown.size(), readBack);
            EXPECT_EQ(readBack > c.reach, c.distance > c.reach) << shown;
        }
    }
}

// Around the plug-in's reach, whatever it is: the reach in two decimals is within it, 0.004 more
// (3 decimals) and the next float up (7 decimals) out of it.
TEST(Timeline, WithinAndOutOfReachNeverShowTheSameDistance) {
    const float reach = offhand::horseReach;
    // The second argument only gives the direction, upwards for a positive reach, so this is the
    // smallest float beyond it.
    const float past = std::nextafter(reach, 2 * reach);
    // Four frames, one for each position: the reach, 0.004 more, 0.004 less and the next float up.
    // The shortest form of each number is parsed back to the same float, so the ride stands
    // exactly where the test means.
    const std::string timeline =
        timelineOf("horse 0 0 0\nplayer " + written(reach) + " 0 0\nwait 1\nwalk-to " +
                   written(reach + 0.004f) + " 0 0 1\nwalk-to " + written(reach - 0.004f) +
                   " 0 0 1\nwalk-to " + written(past) + " 0 0 1\n");
    // Builds the start of a frame's line: the frame right-aligned in 6 columns, then the distance
    // right-aligned in 10. A distance of 4 characters gets 6 spaces before it. One longer than 8,
    // such as 3.0000002, still gets 2 and pushes the line wider.
    const auto at = [](int frame, const std::string& shown) {
        std::string line = std::to_string(frame);
        line.insert(0, 6 - line.size(), ' ');
        return line + std::string(10 - std::min<std::size_t>(8, shown.size()), ' ') + shown;
    };
    EXPECT_THAT(timeline, testing::HasSubstr(at(1, decimals(reach, 2)) + "  within reach"));
    EXPECT_THAT(timeline,
                testing::HasSubstr(at(2, decimals(reach + 0.004f, 3)) + "  out of reach"));
    EXPECT_THAT(timeline,
                testing::HasSubstr(at(3, decimals(reach - 0.004f, 2)) + "  within reach"));
    EXPECT_THAT(timeline, testing::HasSubstr(at(4, decimals(past, 7)) + "  out of reach"));
}

TEST(Timeline, CountsFramesAndQuotesTextsAsTheFileWritesThem) {
    const std::string timeline =
        timelineOf("state-file \"a\\\\b \\\"c\\\"\\t\\x01\"\nhorse none\nwait 1\n");
    // The same text as in the scenario, escapes included: what the file writes and what the
    // timeline prints must be interchangeable.
    const std::string quoted = "\"a\\\\b \\\"c\\\"\\t\\x01\"";
    EXPECT_THAT(timeline, testing::HasSubstr("state file " + quoted + ", no horse"));
    EXPECT_THAT(timeline, testing::HasSubstr("End after 1 frame: wearing nothing"));
    EXPECT_THAT(timelineOf("wait 2\n"), testing::HasSubstr("End after 2 frames:"));
}

// On a full disk (scripts/lib/run_on_full_disk.sh makes one) the state file that a scenario
// sets up, or that a recorded load found, does not land: the runner's own failure, exit 4 with
// the reason, never a ride or a replay told as the plug-in's doing. Both builds run it.
TEST(RunnerOnAFullDisk, ALaidOutStateFileThatDoesNotLandIsTheRunnersFailure) {
    // Scenario and recording are both loaded before the disk is filled, so that what fails further
    // down is laying out the state file and not reading the input.
    const auto scenario =
        offhand_sim::loadScenario(OFFHAND_SOURCE_DIR "/scenarios/default-ride.txt");
    const auto recording =
        offhand_sim::loadRecording(OFFHAND_SOURCE_DIR "/tests/tools/default-ride-recording.txt");
    sim::GameFolder folder;  // on the disk of the runner's game folders, which it fills
    if (const char* notHere = testing_support::fillTheDisk()) {
        GTEST_SKIP() << notHere;
    }
    // std::function gives the two lambdas one type, so that a single loop can put both through the
    // same checks.
    const std::pair<const char*, std::function<int(std::ostream&)>> runs[] = {
        {"the scenario",
         [&](std::ostream& out) { return offhand_sim::playScenario(scenario, {}, out); }},
        {"the replay",
         [&](std::ostream& out) { return offhand_sim::playRecording(recording, {}, out); }},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.first);
        const auto& play = run.second;
        std::ostringstream out;
        std::ostringstream err;
        // runReporting turns what the run throws into an exit code and a message on err. The
        // timeline goes to its own stream, so the checks can tell the reason from the ride's
        // output.
        const int code = offhand_sim::runReporting("offhand-sim", err, [&] { return play(out); });
        EXPECT_EQ(code, offhand_sim::exitFault) << out.str();
        EXPECT_THAT(err.str(), testing::HasSubstr("Tandrel/donotedit.dat"));
        EXPECT_THAT(err.str(), testing::HasSubstr("could not be written"));
        EXPECT_THAT(out.str(), testing::Not(testing::HasSubstr("Difference")));
        EXPECT_THAT(out.str(), testing::Not(testing::HasSubstr("End after")));
    }
}

// Output that the terminal, pipe or file does not take (a full disk) fails the run whatever it
// found; a signal's exit code stays.
TEST(RunnerOutput, WhatTheOutputDoesNotTakeIsTheRunnersFailure) {
    struct Refusing : std::streambuf {
        // The buffer has no room of its own, so each character comes here, and eof makes the
        // stream set its bad bit.
        int_type overflow(int_type) override { return traits_type::eof(); }
    } refusing;
    std::ostream refused(&refusing);
    // The write has to come first: a stream shows that it is refused only once something has been
    // written to it.
    refused << "End after 1 frame\n";
    std::ostringstream err;
    EXPECT_EQ(offhand_sim::checkOutput("offhand-sim", refused, err, 0), offhand_sim::exitFault);
    EXPECT_EQ(err.str(),
              "offhand-sim: the output could not be written (a full disk, a closed pipe)\n");
    // 130 is kept although the stream has failed, so a script that waits for the interrupted run
    // still sees the signal.
    EXPECT_EQ(offhand_sim::checkOutput("offhand-sim", refused, err, 130), 130);
    std::ostringstream taken;
    taken << "End after 1 frame\n";
    // A stream that took everything leaves the run's own result as it was.
    EXPECT_EQ(offhand_sim::checkOutput("offhand-sim", taken, err, 1), 1);
}

// A ride whose output takes nothing (a closed pipe) ends at its next frame, as at a signal, with
// the runner's failure: it does not play on into nothing.
TEST(RunnerOutput, ARideEndsAtTheFirstFrameAfterItsOutputFailed) {
    struct Refusing : std::streambuf {
        int_type overflow(int_type) override { return traits_type::eof(); }
    } refusing;
    // Nothing is written to it beforehand, so the stream is still good when the ride starts and
    // fails during it.
    std::ostream refused(&refusing);
    // Two steps of a million frames, so the failure has to end the whole ride and not just the
    // step it falls in.
    const auto ride = parseScenario("wait 1000000\nwait 1000000\n", "ride.txt");
    EXPECT_EQ(offhand_sim::playScenario(ride, {}, refused), offhand_sim::exitFault);
}

// A run that finds no memory left is the runner's failure, told as such.
TEST(RunnerOutput, RunningOutOfMemoryIsTheRunnersFailure) {
    std::ostringstream err;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // while the run has to give an int.
    EXPECT_EQ(
        offhand_sim::runReporting("offhand-sim", err, []() -> int { throw std::bad_alloc(); }),
        offhand_sim::exitFault);
    EXPECT_EQ(err.str(),
              "offhand-sim: the runner ran out of memory (the system, or a limit such "
              "as ulimit -v, gave it no more)\n");
}

// Ctrl-C asks for this: the ride ends between frames as at its end, its game folder removed
// and the folder it started in current again; the next ride plays whole.
TEST(Ride, AStopEndsTheRideBeforeItsNextFrame) {
    const auto before = std::filesystem::current_path();
    std::ostringstream out;
    const auto ride = parseScenario("wait 1000000\n", "ride.txt");
    // Asked for before the ride starts, and it still counts: the ride looks for a stop before its
    // first frame and ends after 0 frames.
    offhand_sim::requestStop();
    EXPECT_EQ(offhand_sim::playScenario(ride, {}, out), offhand_sim::interruptedExit);
    EXPECT_THAT(out.str(), testing::EndsWith("\nInterrupted after 0 frames\n"));
    EXPECT_EQ(std::filesystem::current_path(), before);

    out.str("");
    // This time the stop comes from another thread while frames are being played. How many were
    // done by then depends on the machine, so the checks look at the text around the number.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        offhand_sim::requestStop();
    });
    const int status = offhand_sim::playScenario(ride, {}, out);
    // Joined before anything is checked, since destroying a thread that is still joinable would
    // end the whole test program.
    stopper.join();
    EXPECT_EQ(status, offhand_sim::interruptedExit);
    EXPECT_THAT(out.str(), testing::AllOf(testing::HasSubstr("\nInterrupted after "),
                                          testing::EndsWith(" frames\n"),
                                          testing::Not(testing::HasSubstr("End after"))));
    EXPECT_EQ(std::filesystem::current_path(), before);
    // The stop is used up by the ride that it ended; were it left standing, this ride would be
    // interrupted too.
    EXPECT_THAT(timelineOf("wait 2\n"), testing::HasSubstr("End after 2 frames"));
}

// A hold lasts its frames, sprint held all through them, a prompt that completes within
// it too; the let-go shows in the frame after.
TEST(Ride, AHoldOfSomeFramesTakesExactlyThem) {
    // letGo is the frame after the hold's last: 3 frames of waiting and 4 of holding make 7, so 8.
    // The closing "wait 1" supplies that frame, which is why the same number is the ride's length.
    const struct {
        const char* scenario;
        int letGo;
    } cases[] = {
        {"hold-sprint 20\nwait 1\n", 21},
        {"hold-sprint 1\nwait 1\n", 2},
        {"wait 3\nhold-sprint 4\nwait 1\n", 8},
        {"player 11 0 0\nhold-time 5\nhold-sprint 20\nwait 1\n", 21},
    };
    for (const auto& c : cases) {
        const std::string timeline = timelineOf(c.scenario);
        const std::size_t at = timeline.find("  sprint let go");
        ASSERT_NE(at, std::string::npos) << timeline;
        // Goes back to the start of the line that tells the let-go. stoi skips the padding in
        // front and stops behind the frame number, so the distance after it does no harm.
        const std::size_t line = timeline.rfind('\n', at) + 1;
        EXPECT_EQ(std::stoi(timeline.substr(line, at - line)), c.letGo) << timeline;
        EXPECT_THAT(timeline,
                    testing::HasSubstr("End after " + std::to_string(c.letGo) + " frames"))
            << timeline;
    }
    EXPECT_THAT(timelineOf("player 11 0 0\nhold-time 5\nhold-sprint 20\nwait 1\n"),
                testing::HasSubstr(offhand::quoting::quotedText(offhand::retrievePromptText) +
                                   " completed"))
        << "the last case's prompt completes within its hold";
}

TEST(Timeline, EscapesBytesOf0x80AndMore) {
    // The first two bytes stand raw in the file and the third is written as an escape. All three
    // are shown in the same way.
    const std::string timeline = timelineOf("state-file \"caf\xC3\xA9\\xFF\"\nwait 1\n");
    EXPECT_THAT(timeline, testing::HasSubstr("state file \"caf\\xC3\\xA9\\xFF\", a horse"));
    EXPECT_EQ(timeline.find('\xC3'), std::string::npos);
}

TEST(Timeline, NothingButTheTimelineWhenNotOnATerminal) {
    // Long enough for a progress line to fall due, were one wanted. The search for "frame 2" would
    // find counts such as 256 or 2048, while the timeline's own lines do not put that word before
    // a number.
    const std::string timeline = timelineOf("wait 3000\n");
    EXPECT_EQ(timeline.find('\r'), std::string::npos);
    EXPECT_THAT(timeline, testing::Not(testing::HasSubstr("frame 2")));
}

// A clock that the test moves: seconds since the start.
struct TestClock {
    double now = 0.0;
    std::function<double()> read() {
        // The function holds a pointer to this clock, so the clock must outlive the Progress that
        // reads it and must not be moved. The tests declare it first, so it is destroyed last.
        return [this] { return now; };
    }
};

TEST(Progress, ShowsAfterASecondAtMostFiveTimesASecondAndIsWipedBeforeTheTimeline) {
    TestClock clock;
    std::ostringstream out;
    offhand_sim::Progress progress(out, 1'000'000, true, clock.read());
    // The clock stands still at 0, so ten thousand frames go by without a line.
    for (long long frame = 1; frame <= 10'000; ++frame) {
        progress.frameDone(frame);  // the first second: nothing
    }
    EXPECT_EQ(out.str(), "");
    clock.now = 1.5;
    for (long long frame = 10'001; frame <= 20'000; ++frame) {
        progress.frameDone(frame);  // drawn once, not again within 0.2 s
    }
    // Drawn at 10240, which is 40 * 256, although the time was ripe from frame 10001: the frames
    // in between do not draw. 10240 of 1000000 is 1.024 %, cut to 1.
    EXPECT_EQ(out.str(), "\r  frame 10240 of 1000000 (1 %)");
    // 0.3 seconds after the last drawing, so a new one is allowed. It starts with a carriage
    // return and writes over the old line.
    clock.now = 1.8;
    progress.frameDone(500'224);
    EXPECT_EQ(out.str(), "\r  frame 10240 of 1000000 (1 %)\r  frame 500224 of 1000000 (50 %)");
    out.str("");
    progress.clear();
    // 32 is the width of the last line drawn, "  frame 500224 of 1000000 (50 %)". The second
    // carriage return puts the cursor back for the text that follows.
    EXPECT_EQ(out.str(), "\r" + std::string(32, ' ') + "\r");
    out.str("");
    progress.clear();  // nothing shown, nothing to wipe
    EXPECT_EQ(out.str(), "");
}

// On a terminal the timeline's own lines, a frame's and the ride's, wipe the progress line first.
TEST(Progress, EachTimelineLineWipesItFirst) {
    const sim::GameFolder folder;
    // The timeline is driven directly here and not by playScenario, so the test itself has to
    // supply the game folder and a fresh double.
    sim::resetGameDouble();
    TestClock clock;
    std::ostringstream out;
    // The last argument sets the delay before the first drawing to 0, so a line appears although
    // the clock has not moved.
    offhand_sim::Progress progress(out, 512, true, clock.read(), 0.0);
    const offhand_sim::RideOptions options;
    offhand_sim::Timeline timeline(options, out);
    timeline.showProgress(&progress);
    for (int frame = 1; frame <= 256; ++frame) {
        timeline.runFrame(50.0f);  // out of reach all along: nothing to tell
    }
    const std::string drawn = "\r  frame 256 of 512 (50 %)";
    // A single drawing in 256 frames, at the last of them. The checks below build on this text, so
    // the test stops if it differs.
    ASSERT_EQ(out.str(), drawn);
    timeline.runFrame(1.0f);
    // One less than the drawn text's size, because its carriage return takes up no column. The
    // wipe has to come before the frame's line, or the rest of the progress line would show behind
    // it.
    EXPECT_EQ(out.str(), drawn + "\r" + std::string(drawn.size() - 1, ' ') + "\r" +
                             "   257      1.00  within reach of the horse\n");
    out.str("");
    // Moved on by more than 0.2 seconds so that the next line may be drawn. It comes at frame 512,
    // and the frames before it print nothing because the reach does not change.
    clock.now = 1.0;
    for (int frame = 258; frame <= 512; ++frame) {
        timeline.runFrame(1.0f);
    }
    // print() wipes the progress line before it hands out the stream, so text of the ride's own
    // goes through it and not straight to `out`.
    timeline.print() << "End after 512 frames\n";
    const std::string last = "\r  frame 512 of 512 (100 %)";
    EXPECT_EQ(out.str(),
              last + "\r" + std::string(last.size() - 1, ' ') + "\r" + "End after 512 frames\n");
    // The double is shared by the whole test program, so the frames run here must not be left in
    // it for the next test.
    sim::resetGameDouble();
}

// Piped, the timeline stays whole on standard output and a plain line on standard error tells
// every two seconds how far a long run has come; nothing to wipe.
TEST(Progress, PipedItIsAPlainLineEveryTwoSeconds) {
    TestClock clock;
    std::ostringstream out;
    // The last argument chooses the piped form. The frame numbers below are all multiples of 256,
    // so that the time alone decides what is written.
    offhand_sim::Progress progress(out, 1'000'000, true, clock.read(), 1.0, true);
    clock.now = 1.5;
    progress.frameDone(256);
    EXPECT_EQ(out.str(), "") << "not within the first two seconds";
    clock.now = 2.0;
    progress.frameDone(512);
    clock.now = 3.9;
    // 1.9 seconds after the line at 2.0, still too soon; at 4.0 the two seconds are full and the
    // next line comes.
    progress.frameDone(768);
    clock.now = 4.0;
    progress.frameDone(1024);
    // Lines that have been written to a pipe stay, so this must add nothing to the text compared
    // below.
    progress.clear();
    EXPECT_EQ(
        out.str(),
        "offhand-sim: frame 512 of 1000000 (0 %)\noffhand-sim: frame 1024 of 1000000 (0 %)\n");
}

TEST(Progress, AShorterLineWipesTheRestOfTheLongerAndSaysAtMostWhereAHoldMayEndEarly) {
    TestClock clock;
    std::ostringstream out;
    // False says that the total is an upper bound, as with a hold that may complete early, and the
    // line then reads "of at most".
    offhand_sim::Progress progress(out, 2000, false, clock.read(), 0.0);
    clock.now = 1.0;
    progress.frameDone(1024);
    EXPECT_EQ(out.str(), "\r  frame 1024 of at most 2000 (51 %)");
    out.str("");
    clock.now = 2.0;
    progress.frameDone(256);  // not a ride's order; only the width matters here
    // One character shorter than the line before, so one space is added to cover the old closing
    // bracket. 256 of 2000 is 12.8 %, shown as 12: the share is cut, not rounded.
    EXPECT_EQ(out.str(), "\r  frame 256 of at most 2000 (12 %) ");
}

}  // namespace
