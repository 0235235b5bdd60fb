// The script body: start-up, then one decision per frame about what to offer and what to do.
#pragma once

#include "src/holster/holster_prompts.h"
#include "src/persistence/holster_state.h"

namespace offhand {

// How near the horse, in the unit of the game's positions, the player must stand to be offered
// a prompt. Only a distance greater than this withdraws.
inline constexpr float horseReach = 3.0f;

// Loads the state, creates the prompts and runs frames for good; never returns.
[[noreturn]] void runHolsterController();

// One frame up to, not including, the wait that ends it.
void runHolsterFrame(HolsterState& state, const HolsterPrompts& prompts);

}  // namespace offhand
