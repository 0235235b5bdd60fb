// The prompt operations: exact native sequences, and what the game then shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim/game_double.h"
#include "src/holster/holster_prompts.h"
#include "tests/support/prompt_lookup.h"
#include "tests/support/trace_view.h"

namespace {

using namespace offhand;
using testing::ElementsAre;
using testing_support::traceText;

// The game double is one shared object, so its prompts and trace would leak from one test into the
// next without a reset on both sides. world() hands out a reference into that object, not a copy,
// so a write through it changes what the natives see.
class HolsterPromptsTest : public testing::Test {
  protected:
    void SetUp() override { sim::resetGameDouble(); }
    void TearDown() override { sim::resetGameDouble(); }
    sim::GameWorld& world() { return sim::gameDouble().world; }
};

// Pins the players' texts on purpose, as literals: a changed prompt text fails here, naming it.
// The twenty calls that make the prompts are pinned with the frame model's in
// tests/plugin_and_model/.
TEST_F(HolsterPromptsTest, CreatesBothPromptsDisabledAndHiddenWithTheirTexts) {
    SCOPED_TRACE(
        "the texts pinned here; a changed one: see CONTRIBUTING.md, To change a prompt text");
    world().nextPromptId = -5;  // ids pass through unchanged, negative ones too
    const HolsterPrompts prompts = createHolsterPrompts();

    // The double hands out ids counting up from nextPromptId, so -5 for remove and -4 for retrieve
    // also pins that the remove prompt is created first.
    EXPECT_EQ(prompts.removePrompt, HoldPrompt{-5});
    EXPECT_EQ(prompts.retrievePrompt, HoldPrompt{-4});
    EXPECT_EQ(testing_support::promptWithText(world(), "Remove Off-Hand").id, -5);
    EXPECT_EQ(testing_support::promptWithText(world(), "Retrieve Off-Hand").id, -4);
    for (const char* text : {"Remove Off-Hand", "Retrieve Off-Hand"}) {
        const sim::GamePrompt& prompt = testing_support::promptWithText(world(), text);
        EXPECT_TRUE(prompt.registered);
        EXPECT_FALSE(prompt.shown()) << text;
        EXPECT_EQ(prompt.control, sim::sprintControl());
        EXPECT_EQ(prompt.mode, 1);
        EXPECT_EQ(prompt.priority, 3);
        EXPECT_EQ(prompt.group, 0) << "no group before the first offer";
    }
}

TEST_F(HolsterPromptsTest, OffersIntoTheGivenGroupEveryTimeAndWithdrawsWithoutAGroupCall) {
    const HoldPrompt prompt = createHoldPrompt("Remove Off-Hand");
    // Creating the prompt is traced too; clearing here leaves only the offers and the withdrawal
    // for the exact list below.
    sim::gameDouble().trace.clear();

    offerPrompt(prompt, PromptGroup{40});
    // The same offer again must repeat all three calls: no earlier offer is remembered to skip
    // them.
    offerPrompt(prompt, PromptGroup{40});
    EXPECT_TRUE(world().findPrompt("Remove Off-Hand")->shown());
    withdrawPrompt(prompt);
    EXPECT_FALSE(world().findPrompt("Remove Off-Hand")->shown());
    EXPECT_EQ(world().findPrompt("Remove Off-Hand")->group, 40) << "stays in its last group";
    offerPrompt(prompt, PromptGroup{-41});

    // Three offers of three calls and one withdrawal of two make eleven entries, and ElementsAre
    // accepts no extra one. In an offer the group comes first, then enabled, then visible. 1001 is
    // the first id after a reset.
    EXPECT_THAT(traceText(),
                ElementsAre("promptSetGroup(1001, 40, 0)", "promptSetEnabled(1001, true)",
                            "promptSetVisible(1001, true)", "promptSetGroup(1001, 40, 0)",
                            "promptSetEnabled(1001, true)", "promptSetVisible(1001, true)",
                            "promptSetEnabled(1001, false)", "promptSetVisible(1001, false)",
                            "promptSetGroup(1001, -41, 0)", "promptSetEnabled(1001, true)",
                            "promptSetVisible(1001, true)"));
    EXPECT_EQ(world().findPrompt("Remove Off-Hand")->group, -41);
}

TEST_F(HolsterPromptsTest, AsksForCompletionWhateverThePromptsCondition) {
    const HoldPrompt prompt = createHoldPrompt("Remove Off-Hand");
    sim::gameDouble().trace.clear();
    EXPECT_FALSE(promptCompleted(prompt));

    // The flag is set straight in the world, on the only prompt there, without any offer.
    // promptCompleted must pass on the game's answer and not check first whether the prompt is
    // shown.
    world().prompts.at(0).completed = true;  // hidden, yet the game reports a completed hold
    EXPECT_TRUE(promptCompleted(prompt));
    EXPECT_FALSE(world().prompts.at(0).shown());
    // One native call for each question, the false answer included.
    EXPECT_THAT(traceText(),
                ElementsAre("promptHoldCompleted(1001, 0)", "promptHoldCompleted(1001, 0)"));
}

}  // namespace
