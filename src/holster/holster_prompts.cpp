// Each prompt operation is a fixed native sequence; the game keeps the prompt's condition.
#include "src/holster/holster_prompts.h"

#include "src/holster/game_identifiers.h"
#include "src/host/game_natives.h"

namespace offhand {
namespace {

// createVarString's flag that goes with the format "LITERAL_STRING": the text shown as given.
constexpr std::int32_t literalText = 10;
// The prompt's standard mode: a hold of the control completes it.
constexpr std::int32_t holdToComplete = 1;
// Both prompts get the same priority in the horse's group; they are never offered together.
constexpr std::int32_t promptRank = 3;
// The group call's third argument, the group's tab: the default one.
constexpr std::int32_t defaultTab = 0;
// The completion query's second argument, which the plug-in does not vary.
constexpr std::int32_t unusedArgument = 0;

}  // namespace

HoldPrompt createHoldPrompt(const char* text) {
    const HoldPrompt prompt = promptRegisterBegin();
    promptSetControlAction(prompt, hashOfName(sprintControlName));
    promptSetText(prompt, createVarString(literalText, literalTextFormat, text));
    promptSetStandardMode(prompt, holdToComplete);
    promptRegisterEnd(prompt);
    promptSetEnabled(prompt, false);
    promptSetVisible(prompt, false);
    return prompt;
}

HolsterPrompts createHolsterPrompts() {
    HolsterPrompts prompts;
    prompts.removePrompt = createHoldPrompt(removePromptText);
    prompts.retrievePrompt = createHoldPrompt(retrievePromptText);
    promptSetPriority(prompts.removePrompt, promptRank);
    promptSetPriority(prompts.retrievePrompt, promptRank);
    return prompts;
}

void offerPrompt(HoldPrompt prompt, PromptGroup group) {
    promptSetGroup(prompt, group, defaultTab);
    promptSetEnabled(prompt, true);
    promptSetVisible(prompt, true);
}

// The prompt stays in the group it was last put into.
void withdrawPrompt(HoldPrompt prompt) {
    promptSetEnabled(prompt, false);
    promptSetVisible(prompt, false);
}

bool promptCompleted(HoldPrompt prompt) {
    return promptHoldCompleted(prompt, unusedArgument);
}

}  // namespace offhand
