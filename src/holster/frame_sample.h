// What the controller reads from the game at the top of every frame.
#pragma once

#include "src/host/native_invoke.h"

namespace offhand {

struct FrameSample {
    Entity ped{0};
    Entity horse{0};
    float horseDistance = 0.0f;
    PromptGroup horsePromptGroup{0};
    bool wearingLeftHolster = false;
    bool refreshBlocked = false;
};

FrameSample sampleFrame();

}  // namespace offhand
