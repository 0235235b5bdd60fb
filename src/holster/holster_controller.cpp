// Every decision is made anew from this frame's sample and the current state; the file is
// written whenever the worn flag changes, so there is nothing to do at unload.
#include "src/holster/holster_controller.h"

#include "src/holster/component_scan.h"
#include "src/holster/frame_sample.h"
#include "src/holster/holster_actions.h"
#include "src/host/host_api.h"
#include "src/persistence/holster_state_file.h"

namespace offhand {
namespace {

// The only test is "farther than the reach"; not a number fails it and so is within reach.
bool withinReach(float distance) {
    return !(distance > horseReach);
}

void decidePrompt(HoldPrompt prompt, bool offered, PromptGroup group) {
    if (offered) {
        offerPrompt(prompt, group);
    } else {
        withdrawPrompt(prompt);
    }
}

}  // namespace

void runHolsterFrame(HolsterState& state, const HolsterPrompts& prompts) {
    const FrameSample sample = sampleFrame();

    if (state.offHandWorn != state.previousWorn) {
        state.previousWorn = state.offHandWorn;
        saveHolsterState(state.holsterComponent, state.offHandWorn, state.offHandWorn);
    }

    if (sample.wearingLeftHolster) {
        scanOffHandComponent(sample.ped, state.holsterComponent);
    }

    const bool inReach = withinReach(sample.horseDistance);
    decidePrompt(prompts.removePrompt, state.offHandWorn && sample.wearingLeftHolster && inReach,
                 sample.horsePromptGroup);
    decidePrompt(prompts.retrievePrompt,
                 !state.offHandWorn && !sample.wearingLeftHolster && inReach,
                 sample.horsePromptGroup);

    if (promptCompleted(prompts.removePrompt)) {
        removeOffHand(sample, state);
    }
    if (promptCompleted(prompts.retrievePrompt)) {
        retrieveOffHand(sample, state);
    }

    if (!state.offHandWorn) {
        enforceRemoved(sample);
    }
}

void runHolsterController() {
    HolsterState state{Hash{0}, false, false};
    HolsterPrompts prompts{HoldPrompt{0}, HoldPrompt{0}};
    loadHolsterState(state);
    prompts = createHolsterPrompts();
    for (;;) {
        runHolsterFrame(state, prompts);
        scriptWait(0);
    }
}

}  // namespace offhand
