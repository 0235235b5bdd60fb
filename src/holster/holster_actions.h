// What the plug-in does to the player's outfit: remove, retrieve, and keep removed.
#pragma once

#include <string>

#include "src/holster/frame_sample.h"
#include "src/persistence/holster_state.h"

namespace offhand {

// The clip of the last remove or retrieve; empty until the first one.
extern std::string holsterAnimDictionary;
extern std::string holsterAnimName;

// Requests the dictionary when the game has it and starts the clip at once on the player.
void playHolsterAnimation(std::string dictionary, std::string clip);

void removeOffHand(const FrameSample& sample, HolsterState& state);
void retrieveOffHand(const FrameSample& sample, HolsterState& state);
// Strips the "holsters_left" category; switches dual wield off while nothing of it was worn.
void enforceRemoved(const FrameSample& sample);

}  // namespace offhand
