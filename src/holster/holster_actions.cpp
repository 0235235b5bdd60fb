// The remove, retrieve and keep-removed sequences: animation, outfit change, the dual-wield
// unlock and the state file, in a fixed order and with every step run every time.
#include "src/holster/holster_actions.h"

#include "src/holster/game_identifiers.h"
#include "src/host/game_natives.h"
#include "src/persistence/holster_state_file.h"

namespace offhand {

std::string holsterAnimDictionary;
std::string holsterAnimName;

namespace {

// The clip's blend in, blend out and playback rate: the game's normal ones.
constexpr float normalBlend = 1.0f;
constexpr float normalRate = 1.0f;
// The clip plays for about a second, the length of a holster motion.
constexpr std::int32_t clipMilliseconds = 1000;
// The clip's playback flags.
constexpr std::int32_t clipFlags = 1;
// playAnim's five trailing arguments, all left at 0.
constexpr std::int32_t noClipOption = 0;

// The outfit natives' trailing arguments, all left at 0.
constexpr std::int32_t noOutfitOption = 0;

// The look is refreshed after each outfit change, so that it shows; these are the refresh's
// five options as the feature was made with them.
struct VariationRefresh {
    std::int32_t p2;
    std::int32_t p3;
    std::int32_t p4;
    std::int32_t p5;
    std::int32_t p6;
};
constexpr VariationRefresh fullRefresh{0, 1, 1, 1, 0};

void setOffHandUnlock(bool on) {
    setUnlocked(hashOfName(dualWieldUnlockName), on);
}

void refreshAppearance(const FrameSample& sample) {
    if (!sample.refreshBlocked) {
        updatePedVariation(sample.ped, fullRefresh.p2, fullRefresh.p3, fullRefresh.p4,
                           fullRefresh.p5, fullRefresh.p6);
    }
}

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): copies on purpose, see the header.
void playHolsterAnimation(std::string dictionary, std::string clip) {
    if (animDictExists(dictionary.c_str())) {
        requestAnimDict(dictionary.c_str());
    }
    const Entity ped = playerPed();
    playAnim(ped, dictionary.c_str(), clip.c_str(), normalBlend, normalBlend, clipMilliseconds,
             clipFlags, normalRate, noClipOption, noClipOption, noClipOption, noClipOption,
             noClipOption);
}

void removeOffHand(const FrameSample& sample, HolsterState& state) {
    holsterAnimDictionary = removeClipDictionary;
    holsterAnimName = removeClipName;
    playHolsterAnimation(holsterAnimDictionary, holsterAnimName);
    removeOutfitItem(sample.ped, state.holsterComponent, noOutfitOption, noOutfitOption);
    afterItemRemoved(sample.ped, noOutfitOption);
    setOffHandUnlock(false);
    refreshAppearance(sample);
    state.offHandWorn = false;
    saveHolsterState(state.holsterComponent, false, state.previousWorn);
    finishOutfitChange(sample.ped);
}

void retrieveOffHand(const FrameSample& sample, HolsterState& state) {
    holsterAnimDictionary = retrieveClipDictionary;
    holsterAnimName = retrieveClipName;
    // The file's component wins over memory. An unreadable file must not turn the
    // component into 0: nothing would be put back and neither prompt would show again.
    readHolsterStateIfReadable(state);
    playHolsterAnimation(holsterAnimDictionary, holsterAnimName);
    applyOutfitItem(sample.ped, state.holsterComponent, noOutfitOption, noOutfitOption,
                    noOutfitOption);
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
    const Hash leftHolsters = hashOfName(leftHolsterCategoryName);
    const Entity ped = playerPed();
    stripCategory(ped, leftHolsters, noOutfitOption, noOutfitOption);
    refreshAppearance(sample);
    finishOutfitChange(sample.ped);
}

}  // namespace offhand
