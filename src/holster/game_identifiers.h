// The game's own names that the plug-in hashes or hands to the game: the outfit category, the
// unlock, the control, the text format and the clips. The game double knows them from here.
#pragma once

namespace offhand {

// The outfit category of off-hand holsters: sampled every frame, stripped while removed.
inline constexpr const char* leftHolsterCategoryName = "holsters_left";
// The game's unlock for dual wielding, which needs the off-hand holster.
inline constexpr const char* dualWieldUnlockName = "SP_WEAPON_DUALWIELD";
// The control whose hold completes a prompt.
inline constexpr const char* sprintControlName = "INPUT_SPRINT";
// The text format that shows a prompt's text as it is, not looked up as a label.
inline constexpr const char* literalTextFormat = "LITERAL_STRING";

// The clips: taking the holster off plays the unholster motion of the left hip, putting it
// back the holster motion.
inline constexpr const char* removeClipDictionary =
    "mech_inventory@equip@fallback@base@unarmed@dual_shortarms_lhip";
inline constexpr const char* removeClipName = "unholster";
inline constexpr const char* retrieveClipDictionary =
    "mech_inventory@equip@fallback@base@unarmed@lhip";
inline constexpr const char* retrieveClipName = "holster";

}  // namespace offhand
