// The scenario runner: its file format's errors, and the default ride's timeline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ride.h"
#include "scenario.h"
#include "sim/native_catalogue.h"

namespace {

using offhand_sim::parseScenario;
using offhand_sim::ScenarioError;

// Gives back the text of the ScenarioError that parsing raises and throws the parsed scenario
// away. Text that parses gives "no error", which then fails the caller's prefix check in the
// ordinary way. An exception of another type isn't caught here and fails the test by itself.
std::string errorOf(const std::string& text) {
    std::istringstream in(text);
    try {
        // The name is only a label for messages, since the text comes from the stream; each
        // expected message below starts with it.
        parseScenario(in, "ride.txt");
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "no error";
}

TEST(ScenarioFile, NamesTheFileAndLineOfABadLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait 5\nbogus 1\n", "ride.txt:2: unknown directive \"bogus\""},
        {"# comment\n\nwait five\n", "ride.txt:3: \"five\" is not a number of frames"},
        {"wait 0\n", "ride.txt:1: \"0\" is not a number of frames"},
        {"wait 5\nwear clothing_sp_offhand_000\n", "ride.txt:2: \"wear\" sets up the start"},
        {"horse 1 2\nwait 1\n", "ride.txt:1: expected: horse X Y Z | horse none"},
        {"player 1 two 3\nwait 1\n", "ride.txt:1: \"two\" is not a number"},
        {"wear hat_001\nwait 1\n", "ride.txt:1: the category of \"hat_001\" is not known"},
        {"wear 0xZZ in hats\nwait 1\n", "ride.txt:1: \"0xZZ\" is not a 32-bit hexadecimal hash"},
        {"state-file \"1 1 1\nwait 1\n", "ride.txt:1: expected: state-file none"},
        {"state-file \"a\\q\"\nwait 1\n", "ride.txt:1: unknown escape"},
        {"wait 1\nhold-sprint until \"Saddle Up\"\n", "ride.txt:2: no prompt \"Saddle Up\""},
        {"horse none\n", "ride.txt: the scenario has no steps"},
    };
    for (const auto& [text, expected] : cases) {
        // Only the start is compared, so a message may go on after the expected text. The input is
        // printed on failure to tell the cases apart.
        EXPECT_THAT(errorOf(text), testing::StartsWith(expected)) << text;
    }
}

TEST(ScenarioFile, ReadsTheStartAndTheSteps) {
    // The first # stands outside quotes and starts a comment, while the one inside the quotes must
    // survive. The doubled backslash puts a backslash and an n in the scenario, which the parser
    // turns into a line break.
    std::istringstream in(
        "wear clothing_sp_offhand_000   # on the left hip\n"
        "wear 0x12345678 in hats\n"
        "state-file \"123 1 1\\n# not a comment\"\n"
        "horse none\n"
        "hold-time 7\n"
        "walk-to horse 10\n"
        "hold-sprint until \"Remove Off-Hand\"\n"
        "game-wears clothing_sp_offhand_000\n"
        "state-file no-folder\n");
    const auto scenario = parseScenario(in, "ride.txt");
    ASSERT_EQ(scenario.wearing.size(), 2u);
    EXPECT_EQ(scenario.wearing[1].category, sim::gameHash("hats"));
    EXPECT_EQ(scenario.stateFile.text, "123 1 1\n# not a comment");
    EXPECT_FALSE(scenario.hasHorse);
    EXPECT_EQ(scenario.holdFrames, 7);
    // The four steps are walk-to, hold-sprint, game-wears and the last state-file. The first
    // state-file comes before any step, so it describes the start instead; the same directive
    // after a step becomes a step itself.
    ASSERT_EQ(scenario.steps.size(), 4u);
    EXPECT_EQ(scenario.steps[1].prompt, "Remove Off-Hand");
    EXPECT_EQ(scenario.steps[3].stateFile.kind, offhand_sim::StateFileSetup::Kind::noFolder);
}

TEST(DefaultRide, ShowsBothPromptsCompletingAndEveryWriteInOrder) {
    const auto scenario =
        offhand_sim::loadScenario(OFFHAND_SOURCE_DIR "/scenarios/default-ride.txt");
    std::ostringstream out;
    EXPECT_EQ(offhand_sim::playScenario(scenario, {}, out), 0);
    const std::string timeline = out.str();
    std::size_t at = 0;
    // Other output may stand between these entries, but their order is fixed. The last one also
    // pins the total of 542 frames, so a change to the ride's waits or to the prompts' timing
    // shows up here.
    for (const char* line :
         {"\"Remove Off-Hand\" shown", "sprint held", "\"Remove Off-Hand\" completed",
          "clip \"unholster\" played", "clothing_sp_offhand_000 removed", "SP_WEAPON_DUALWIELD off",
          "state file written: \"899611344 0 1\"", "\"Retrieve Off-Hand\" shown",
          "state file written: \"899611344 0 0\"", "the game puts on clothing_sp_offhand_000",
          "clothing_sp_offhand_000 stripped", "\"Retrieve Off-Hand\" completed",
          "clip \"holster\" played", "clothing_sp_offhand_000 put on", "SP_WEAPON_DUALWIELD on",
          "state file written: \"899611344 1 0\"", "state file written: \"899611344 1 1\"",
          "\"Remove Off-Hand\" hidden",
          "End after 542 frames: wearing clothing_sp_offhand_000, dual wield "
          "on, state file \"899611344 1 1\""}) {
        // Searching from the last match is what checks the order. It starts at that match, not
        // after it, so neighbouring entries in the list must differ.
        const std::size_t found = timeline.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n"
                                            << timeline;
        at = found;
    }
}

TEST(DefaultRide, AHoldThatNeverCompletesFailsTheRide) {
    // The prompt's text is a known one, so parsing succeeds and the failure can come only from
    // playing, as a result of 1.
    std::istringstream in("horse none\nplayer 50 0 0\nhold-sprint until \"Remove Off-Hand\"\n");
    std::ostringstream out;
    EXPECT_EQ(offhand_sim::playScenario(parseScenario(in, "far.txt"), {}, out), 1);
    EXPECT_THAT(out.str(), testing::HasSubstr("did not complete within 600 frames"));
}

}  // namespace
