// The scenario runner: its file format's errors, and the default ride's timeline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string_view>

#include "sim/call_format.h"
#include "sim/game_folder.h"
#include "sim/native_catalogue.h"
#include "tools/offhand-sim/arguments.h"
#include "tools/offhand-sim/ride.h"
#include "tools/offhand-sim/scenario.h"

namespace {

using offhand_sim::parseScenario;
using offhand_sim::ScenarioError;

std::string errorOf(std::string_view bytes) {
    try {
        parseScenario(bytes, "ride.txt");
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "no error";
}

std::string errorOfFile(const std::string& path) {
    try {
        offhand_sim::loadScenario(path);
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "no error";
}

using namespace std::string_literals;  // for the cases with a NUL byte

// Both builds run this table: the reader sees the file's bytes, never a text-mode stream.
TEST(ScenarioFile, NamesTheFileAndLineOfABadLine) {
    const std::pair<std::string, const char*> cases[] = {
        {"wait 5\nbogus 1\n", "ride.txt:2: unknown directive \"bogus\""},
        {"# comment\n\nwait five\n", "ride.txt:3: \"five\" is not a number of frames"},
        {"wait 0\n", "ride.txt:1: \"0\" is not a number of frames"},
        {"wait 5\nwear clothing_sp_offhand_000\n", "ride.txt:2: \"wear\" sets up the start"},
        {"horse 1 2\nwait 1\n", "ride.txt:1: expected: horse X Y Z | horse none"},
        {"player 1 two 3\nwait 1\n", "ride.txt:1: \"two\" is not a number"},
        {"wear hat_001\nwait 1\n", "ride.txt:1: the category of \"hat_001\" is not known"},
        {"wear 0xZZ in hats\nwait 1\n", "ride.txt:1: \"0xZZ\" is not a 32-bit hexadecimal hash"},
        {"state-file \"1 1 1\nwait 1\n", "ride.txt:1: the text \"1 1 1\" has no closing quote"},
        {"state-file \"a\\q\"\nwait 1\n", "ride.txt:1: unknown escape \"\\\\q\""},
        {"state-file \"a\\x4\"\nwait 1\n", "ride.txt:1: \\x takes two hexadecimal digits"},
        {"state-file \"a\\\"\nwait 1\n", "ride.txt:1: the text \"a\\\"\" has no closing quote"},
        {"wait 1\nhold-sprint until \"Saddle Up\"\n", "ride.txt:2: no prompt \"Saddle Up\""},
        {"horse none\n", "ride.txt: the scenario has no steps"},
        // control bytes, wherever they stand; only CR before LF is a line end
        {"wait 1\nwa\0it 2\n"s, "ride.txt:2: control byte 0x00 at column 3"},
        {"wait 1\n\x1a", "ride.txt:2: control byte 0x1A at column 1"},
        {"wait 1\rwait 2\n", "ride.txt:1: control byte 0x0D at column 7"},
        {"wait 1\r\nwait 2\r\r\n", "ride.txt:2: control byte 0x0D at column 7"},
        {"state-file \"\x7f\"\nwait 1\n", "ride.txt:1: control byte 0x7F at column 13"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFwait 1\n", "ride.txt:1: unknown directive \"\xEF\xBB\xBFwait\""},
        // every directive takes exactly its arguments
        {"wait 1\nhold-sprint until \"Remove Off-Hand\" now please\n",
         "ride.txt:2: only a comment may follow a closing quote, not \"now please\""},
        {"wait 1\nhold-sprint until x y \"Remove Off-Hand\"\n",
         "ride.txt:2: expected: hold-sprint FRAMES | hold-sprint until \"PROMPT TEXT\""},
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
        {"hold-time 5 5\nwait 1\n", "ride.txt:1: expected: hold-time FRAMES"},
        {"wear clothing_sp_offhand_000 in\nwait 1\n", "ride.txt:1: expected: wear COMPONENT"},
        {"wait 1\ngame-wears \"hat\"\n", "ride.txt:2: a game name or 0x hash is a word"},
        // numbers: finite decimal floats only
        {"player nan 0 0\nwait 1\n", "ride.txt:1: \"nan\" is not a number"},
        {"player 0 inf 0\nwait 1\n", "ride.txt:1: \"inf\" is not a number"},
        {"horse -infinity 0 0\nwait 1\n", "ride.txt:1: \"-infinity\" is not a number"},
        {"player 0x1p3 0 0\nwait 1\n", "ride.txt:1: \"0x1p3\" is not a number"},
        {"player 1e 0 0\nwait 1\n", "ride.txt:1: \"1e\" is not a number"},
        {"player . 0 0\nwait 1\n", "ride.txt:1: \".\" is not a number"},
        {"player 1.2.3 0 0\nwait 1\n", "ride.txt:1: \"1.2.3\" is not a number"},
        {"player +-1 0 0\nwait 1\n", "ride.txt:1: \"+-1\" is not a number"},
        {"player 3.5e38 0 0\nwait 1\n", "ride.txt:1: \"3.5e38\" is out of a float's range"},
        {"player 1e-50 0 0\nwait 1\n", "ride.txt:1: \"1e-50\" is out of a float's range"},
        // a long token is quoted in part
        {"wait 1\n" + std::string(1'000'000, 'a') + "\n",
         "ride.txt:2: unknown directive \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"... "
         "(1000000 characters)"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string error = errorOf(text);
        EXPECT_THAT(error, testing::StartsWith(expected)) << text.substr(0, 80);
        EXPECT_LT(error.size(), 200u) << text.substr(0, 80);
    }
}

TEST(ScenarioFile, ReadsTheStartAndTheSteps) {
    const auto scenario = parseScenario(
        "\xEF\xBB\xBFwear clothing_sp_offhand_000   # on the left hip\r\n"
        "wear 0x12345678 in hats\n"
        "state-file \"123 1 1\\n# not a comment\\x01\"\n"
        "horse none\n"
        "player +1.5 -2e1 1e-40\r\n"
        "hold-time 7\n"
        "walk-to horse 10\n"
        "hold-sprint until \"Remove Off-Hand\"# done\n"
        "game-wears clothing_sp_offhand_000\n"
        "state-file \"1\\\\\" # a backslash ends the text\n"
        "state-file no-folder",
        "ride.txt");
    ASSERT_EQ(scenario.wearing.size(), 2u);
    EXPECT_EQ(scenario.wearing[0].component, sim::gameHash("clothing_sp_offhand_000"));
    EXPECT_EQ(scenario.wearing[1].category, sim::gameHash("hats"));
    EXPECT_EQ(scenario.stateFile.text, "123 1 1\n# not a comment\x01");
    EXPECT_FALSE(scenario.hasHorse);
    EXPECT_EQ(scenario.player.x, 1.5f);
    EXPECT_EQ(scenario.player.y, -20.0f);
    EXPECT_EQ(scenario.player.z, 1e-40f);
    EXPECT_GT(scenario.player.z, 0.0f);
    EXPECT_EQ(scenario.holdFrames, 7);
    ASSERT_EQ(scenario.steps.size(), 5u);
    EXPECT_EQ(scenario.steps[1].prompt, "Remove Off-Hand");
    EXPECT_EQ(scenario.steps[1].text, "hold-sprint until \"Remove Off-Hand\"");
    EXPECT_EQ(scenario.steps[3].stateFile.text, "1\\");
    EXPECT_EQ(scenario.steps[4].stateFile.kind, offhand_sim::StateFileSetup::Kind::noFolder);
}

TEST(ScenarioFile, AQuotedTextReadsBackAsItWas) {
    const std::string text = "a\\b \"c\"\n\t\x01\x7f\xC3\xA9";
    const auto scenario =
        parseScenario("state-file " + sim::quotedText(text) + "\nwait 1\n", "ride.txt");
    EXPECT_EQ(scenario.stateFile.text, text);
}

TEST(ScenarioFile, AFolderOrAMissingFileCannotBeOpened) {
    const sim::GameFolder folder;
    for (const char* path : {"Tandrel", "missing.txt"}) {
        try {
            offhand_sim::loadScenario(path);
            ADD_FAILURE() << path << " was read";
        } catch (const ScenarioError& error) {
            EXPECT_EQ(std::string(error.what()), std::string(path) + ": cannot be opened");
        }
    }
}

TEST(ScenarioFile, LoadsTheFileAsBytes) {
    const sim::GameFolder folder;
    {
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

TEST(DefaultRide, ShowsBothPromptsCompletingAndEveryWriteInOrder) {
    const auto scenario =
        offhand_sim::loadScenario(OFFHAND_SOURCE_DIR "/scenarios/default-ride.txt");
    std::ostringstream out;
    EXPECT_EQ(offhand_sim::playScenario(scenario, {}, out), 0);
    const std::string timeline = out.str();
    std::size_t at = 0;
    for (const char* line :
         {"\"Remove Off-Hand\" shown", "sprint held", "\"Remove Off-Hand\" completed",
          "clip \"unholster\" played", "clothing_sp_offhand_000 removed", "SP_WEAPON_DUALWIELD off",
          "state file written: \"899611344 0 1\"", "\"Retrieve Off-Hand\" shown",
          "state file written: \"899611344 0 0\"", "the game puts on clothing_sp_offhand_000",
          "clothing_sp_offhand_000 stripped", "\"Retrieve Off-Hand\" completed",
          "clip \"holster\" played", "clothing_sp_offhand_000 put on", "SP_WEAPON_DUALWIELD on",
          "state file written: \"899611344 1 0\"", "state file written: \"899611344 1 1\"",
          "   487      3.04  out of reach; \"Remove Off-Hand\" hidden",
          "End after 542 frames: wearing clothing_sp_offhand_000, dual wield "
          "on, state file \"899611344 1 1\""}) {
        const std::size_t found = timeline.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n"
                                            << timeline;
        at = found;
    }
}

TEST(DefaultRide, AHoldThatNeverCompletesFailsTheRide) {
    const auto scenario = parseScenario(
        "horse none\nplayer 50 0 0\nhold-sprint until \"Remove Off-Hand\"\n", "far.txt");
    std::ostringstream out;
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
    const Case cases[] = {
        {{}, fallback, false, false, ""},
        {{"--trace", "a.txt"}, "a.txt", true, false, ""},
        {{"--", "--trace"}, "--trace", false, false, ""},
        {{"-"}, "-", false, false, ""},
        {{"a.txt", "b.txt"}, fallback, false, false, "one scenario file at most, not 2"},
        {{"a.txt", "--", "-b"}, fallback, false, false, "one scenario file at most, not 2"},
        {{"--native"}, fallback, false, false, "unknown option --native"},
        {{"--bogus", "--help"}, fallback, false, true, "unknown option --bogus"},
        {{"-h"}, fallback, false, true, ""},
    };
    for (const Case& c : cases) {
        const auto got = offhand_sim::parseArguments(c.args);
        const std::string shown = testing::PrintToString(c.args);
        EXPECT_EQ(got.path, c.path) << shown;
        EXPECT_EQ(got.options.trace, c.trace) << shown;
        EXPECT_EQ(got.help, c.help) << shown;
        EXPECT_EQ(got.error, c.error) << shown;
    }
}

std::string timelineOf(std::string_view bytes) {
    std::ostringstream out;
    offhand_sim::playScenario(parseScenario(bytes, "ride.txt"), {}, out);
    return out.str();
}

TEST(Timeline, WithinAndOutOfReachNeverShowTheSameDistance) {
    const std::string timeline = timelineOf(
        "horse 0 0 0\nplayer 3 0 0\nwait 1\nwalk-to 3.004 0 0 1\nwalk-to 2.996 0 0 1\n"
        "walk-to 3.0000003 0 0 1\n");
    EXPECT_THAT(timeline, testing::HasSubstr("     1      3.00  within reach of the horse"));
    EXPECT_THAT(timeline, testing::HasSubstr("     2     3.004  out of reach"));
    EXPECT_THAT(timeline, testing::HasSubstr("     3      3.00  within reach of the horse"));
    EXPECT_THAT(timeline, testing::HasSubstr("     4  3.0000002  out of reach"));
}

TEST(Timeline, CountsFramesAndQuotesTextsAsTheFileWritesThem) {
    const std::string timeline =
        timelineOf("state-file \"a\\\\b \\\"c\\\"\\t\\x01\"\nhorse none\nwait 1\n");
    const std::string quoted = "\"a\\\\b \\\"c\\\"\\t\\x01\"";
    EXPECT_THAT(timeline, testing::HasSubstr("state file " + quoted + ", no horse"));
    EXPECT_THAT(timeline, testing::HasSubstr("End after 1 frame: wearing nothing"));
    EXPECT_THAT(timelineOf("wait 2\n"), testing::HasSubstr("End after 2 frames:"));
}

}  // namespace
