// What the plug-in does to the player's outfit: remove, retrieve, and keep removed.
#pragma once

#include <string>

#include "src/holster/frame_sample.h"
#include "src/persistence/holster_state.h"

namespace offhand {

// The clip of the last remove or retrieve; empty until the first one. Kept past the action, so
// that what was played last can be read back (the tests do); the plug-in's only static objects,
// built before DllMain and destroyed after its process detach.
extern std::string holsterAnimDictionary;
extern std::string holsterAnimName;

// Requests the dictionary when the game has it and starts the clip at once on the player. Takes
// copies: the texts handed to the game are this call's own, whatever becomes of the strings above.
void playHolsterAnimation(std::string dictionary, std::string clip);

void removeOffHand(const FrameSample& sample, HolsterState& state);
void retrieveOffHand(const FrameSample& sample, HolsterState& state);
// Strips the "holsters_left" category; switches dual wield off while nothing of it was worn.
void enforceRemoved(const FrameSample& sample);

}  // namespace offhand
