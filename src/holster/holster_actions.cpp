// The remove, retrieve and keep-removed sequences: animation, outfit change, the dual-wield
// unlock and the state file, in a fixed order and with every step run every time.
#include "src/holster/holster_actions.h"

#include "src/host/game_natives.h"
#include "src/persistence/holster_state_file.h"

namespace offhand {

std::string holsterAnimDictionary;
std::string holsterAnimName;

namespace {

void setOffHandUnlock(bool on) {
    setUnlocked(hashOfName("SP_WEAPON_DUALWIELD"), on);
}

void refreshAppearance(const FrameSample& sample) {
    if (!sample.refreshBlocked) {
        updatePedVariation(sample.ped, 0, 1, 1, 1, 0);
    }
}

}  // namespace

void playHolsterAnimation(std::string dictionary, std::string clip) {
    if (animDictExists(dictionary.c_str())) {
        requestAnimDict(dictionary.c_str());
    }
    const Entity ped = playerPed();
    playAnim(ped, dictionary.c_str(), clip.c_str(), 1.0f, 1.0f, 1000, 1, 1.0f, 0, 0, 0, 0, 0);
}

void removeOffHand(const FrameSample& sample, HolsterState& state) {
    holsterAnimDictionary = "mech_inventory@equip@fallback@base@unarmed@dual_shortarms_lhip";
    holsterAnimName = "unholster";
    playHolsterAnimation(holsterAnimDictionary, holsterAnimName);
    removeOutfitItem(sample.ped, Hash{state.holsterComponent}, 0, 0);
    afterItemRemoved(sample.ped, 0);
    setOffHandUnlock(false);
    refreshAppearance(sample);
    state.offHandWorn = false;
    saveHolsterState(state.holsterComponent, false, state.previousWorn);
    finishOutfitChange(sample.ped);
}

void retrieveOffHand(const FrameSample& sample, HolsterState& state) {
    holsterAnimDictionary = "mech_inventory@equip@fallback@base@unarmed@lhip";
    holsterAnimName = "holster";
    // The file's component wins over memory. An unreadable file must not turn the
    // component into 0: nothing would be put back and neither prompt would show again.
    readHolsterState(state);
    playHolsterAnimation(holsterAnimDictionary, holsterAnimName);
    applyOutfitItem(sample.ped, Hash{state.holsterComponent}, 0, 0, 0);
    setOffHandUnlock(true);
    refreshAppearance(sample);
    state.offHandWorn = true;
    saveHolsterState(state.holsterComponent, true, state.previousWorn);
    finishOutfitChange(sample.ped);
}

void enforceRemoved(const FrameSample& sample) {
    if (!sample.wearingLeftHolster) {
        setOffHandUnlock(false);
    }
    const Hash leftHolsters = hashOfName("holsters_left");
    const Entity ped = playerPed();
    stripCategory(ped, leftHolsters, 0, 0);
    refreshAppearance(sample);
    finishOutfitChange(sample.ped);
}

}  // namespace offhand
