// Where a test stands to be offered a prompt: half the plug-in's reach from the horse, taken from
// its header, so that a changed reach leaves the test within it.
#pragma once

#include "src/holster/holster_controller.h"

namespace testing_support {

// The player's x beside a horse at `horseX`, both on the x axis.
constexpr float withinReachOf(float horseX) {
    return horseX + offhand::horseReach / 2;
}

}  // namespace testing_support
