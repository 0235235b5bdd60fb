// The two hold-to-complete prompts at the horse: creating, offering, withdrawing, asking.
#pragma once

#include "src/host/native_invoke.h"

namespace offhand {

struct HolsterPrompts {
    HoldPrompt removePrompt{0};
    HoldPrompt retrievePrompt{0};
};

inline constexpr const char* removePromptText = "Remove Off-Hand";
inline constexpr const char* retrievePromptText = "Retrieve Off-Hand";

HoldPrompt createHoldPrompt(const char* text);
// Both prompts, registered on the sprint control, disabled and hidden.
HolsterPrompts createHolsterPrompts();
void offerPrompt(HoldPrompt prompt, PromptGroup group);
void withdrawPrompt(HoldPrompt prompt);
bool promptCompleted(HoldPrompt prompt);

}  // namespace offhand
