// Each prompt operation is a fixed native sequence; the game keeps the prompt's condition.
#include "src/holster/holster_prompts.h"

#include "src/host/game_natives.h"

namespace offhand {

HoldPrompt createHoldPrompt(const char* text) {
    const HoldPrompt prompt = promptRegisterBegin();
    promptSetControlAction(prompt, hashOfName("INPUT_SPRINT"));
    promptSetText(prompt, createVarString(10, "LITERAL_STRING", text));
    promptSetStandardMode(prompt, 1);
    promptRegisterEnd(prompt);
    promptSetEnabled(prompt, false);
    promptSetVisible(prompt, false);
    return prompt;
}

HolsterPrompts createHolsterPrompts() {
    HolsterPrompts prompts;
    prompts.removePrompt = createHoldPrompt(removePromptText);
    prompts.retrievePrompt = createHoldPrompt(retrievePromptText);
    promptSetPriority(prompts.removePrompt, 3);
    promptSetPriority(prompts.retrievePrompt, 3);
    return prompts;
}

void offerPrompt(HoldPrompt prompt, PromptGroup group) {
    promptSetGroup(prompt, group, 0);
    promptSetEnabled(prompt, true);
    promptSetVisible(prompt, true);
}

// The prompt stays in the group it was last put into.
void withdrawPrompt(HoldPrompt prompt) {
    promptSetEnabled(prompt, false);
    promptSetVisible(prompt, false);
}

bool promptCompleted(HoldPrompt prompt) {
    return promptHoldCompleted(prompt, 0);
}

}  // namespace offhand
