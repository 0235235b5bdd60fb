// Each prompt operation is a fixed native sequence; the game keeps the prompt's condition.
#include "src/holster/holster_prompts.h"

#include "src/holster/game_identifiers.h"
#include "src/host/game_natives.h"

namespace offhand {
namespace {

// createVarString's flag for a text taken as it is (with the format "LITERAL_STRING"), not
// looked up in the game's tables of labels.
constexpr std::int32_t literalText = 10;
// Hold to complete: a passing press of sprint (the player starting to run) does nothing.
constexpr std::int32_t holdToComplete = 1;
// Both prompts rank alike and high in the horse's group, so that the horse's own prompts do
// not push them out of sight.
constexpr std::int32_t promptRank = 3;
// The group's first page, the one that shows when the player walks up.
constexpr std::int32_t firstPage = 0;
// The completion query's second argument means nothing to it.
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
    promptSetGroup(prompt, group, firstPage);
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
