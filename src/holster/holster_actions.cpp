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

// The clip blends in and out and plays at the game's own speed: the motion neither snaps nor
// lags behind the outfit change, which happens in the same frame.
constexpr float normalBlend = 1.0f;
constexpr float normalRate = 1.0f;
// The holster motion takes about a second; the game ends the clip then, whatever its length.
constexpr std::int32_t clipMilliseconds = 1000;
// Flag 1 repeats a clip shorter than that until the second is up.
constexpr std::int32_t repeatForTheDuration = 1;
// playAnim's five trailing options off: the plain clip, nothing locked or kept afterwards.
constexpr std::int32_t noClipOption = 0;

// The outfit natives' trailing options all off: the plain change, which the refresh that
// follows shows.
constexpr std::int32_t noOutfitOption = 0;

// The refresh after an outfit change: the game's full refresh of the player's look (the three
// middle options on), so that the change shows in this frame.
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

void playHolsterAnimation(std::string dictionary, std::string clip) {
    if (animDictExists(dictionary.c_str())) {
        requestAnimDict(dictionary.c_str());
    }
    const Entity ped = playerPed();
    playAnim(ped, dictionary.c_str(), clip.c_str(), normalBlend, normalBlend, clipMilliseconds,
             repeatForTheDuration, normalRate, noClipOption, noClipOption, noClipOption,
             noClipOption, noClipOption);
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
