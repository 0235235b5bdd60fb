// The native sequences of the controller's frames, as the trace writes them, for a player 257
// and a horse 514 with prompt group 771 and the prompts 1001 (remove) and 1002 (retrieve).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "src/holster/component_scan.h"
#include "src/holster/holster_prompts.h"

namespace testing_support {

using Calls = std::vector<std::string>;

// Puts the parts one after another in the order given, so that a test can spell out a frame from
// the pieces below. An empty part adds nothing.
inline Calls join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The start-up's calls: each prompt is registered in full, then disabled and hidden, before the
// next one begins. The priorities follow only once both exist.
inline Calls promptCreation() {
    Calls calls;
    // Selects the text and is also the last digit of its handle: the remove text gets
    // 0x7FF600000000 and the retrieve text 0x7FF600000001. The elements of a braced list are
    // evaluated left to right, so the text is chosen before the increment further down takes
    // effect.
    int text = 0;
    for (const char* id : {"1001", "1002"}) {
        const std::string p = id;
        calls.insert(
            calls.end(),
            {"promptRegisterBegin()", "hashOfName(\"INPUT_SPRINT\")",
             "promptSetControlAction(" + p + ", 0x8FFC75D6(INPUT_SPRINT))",
             std::string("createVarString(10, \"LITERAL_STRING\", \"") +
                 (text == 0 ? offhand::removePromptText : offhand::retrievePromptText) + "\")",
             "promptSetText(" + p + ", 0x7FF60000000" + std::to_string(text++) + ")",
             "promptSetStandardMode(" + p + ", 1)", "promptRegisterEnd(" + p + ")",
             "promptSetEnabled(" + p + ", false)", "promptSetVisible(" + p + ", false)"});
    }
    calls.insert(calls.end(), {"promptSetPriority(1001, 3)", "promptSetPriority(1002, 3)"});
    return calls;
}

// Sampling with the player at x on the horse's line; the horse stands at x = 10.
inline Calls sample(const std::string& playerX) {
    // playerX is pasted in as it stands, so it must be written as the trace writes numbers:
    // \"11\", not \"11.0\", just as the horse's 10 is. Both y and z are 0 for the player and the
    // horse.
    return {"playerPed()",
            "playerHorse(0)",
            "entityCoords(257, 1, 0)",
            "entityCoords(514, 1, 0)",
            "distanceBetweenCoords(" + playerX + ", 0, 0, 10, 0, 0, 0)",
            "promptGroupOfEntity(514)",
            "hashOfName(\"holsters_left\")",
            "isWearingCategory(257, 0xB6B6122D(holsters_left))",
            "variationRefreshBlocked()"};
}

// The scan of one worn component that is a member known only by its hash.
inline Calls scanOfConstantMember() {
    // A count of 1 means that index 0 is the only one asked for. Both pointer arguments show as
    // scratch, so this text does not tell whether they are the same buffer.
    Calls calls = {"componentCount(257)", "componentAtIndex(257, 0, 1, &scratch, &scratch)"};
    // A component known only by its hash matches none of the names, so the whole list is hashed,
    // in order. Taking the names from the plug-in's header keeps this sequence in step when the
    // list changes.
    for (const char* name : offhand::offHandComponentNames) {
        calls.push_back("hashOfName(\"" + std::string(name) + "\")");
    }
    return calls;
}

// The prompt joins the horse's group, 771, before it is enabled and shown.
inline Calls offer(const std::string& prompt) {
    return {"promptSetGroup(" + prompt + ", 771, 0)", "promptSetEnabled(" + prompt + ", true)",
            "promptSetVisible(" + prompt + ", true)"};
}
// Undoes only the last two calls of an offer and makes no group call. These are also the two calls
// with which promptCreation leaves each prompt.
inline Calls withdraw(const std::string& prompt) {
    return {"promptSetEnabled(" + prompt + ", false)", "promptSetVisible(" + prompt + ", false)"};
}
inline Calls completed(const std::string& prompt) {
    return {"promptHoldCompleted(" + prompt + ", 0)"};
}

// The remove action where the dictionary exists. component is pasted in as the trace shows it. The
// item is taken off before the dual-wield unlock is switched off, and the variation update and the
// finishing call come last, after the outfit has changed.
inline Calls removeAction(const std::string& component) {
    const std::string dictionary = "mech_inventory@equip@fallback@base@unarmed@dual_shortarms_lhip";
    return {"animDictExists(\"" + dictionary + "\")",
            "requestAnimDict(\"" + dictionary + "\")",
            "playerPed()",
            "playAnim(257, \"" + dictionary + "\", \"unholster\", 1, 1, 1000, 1, 1, 0, 0, 0, 0, 0)",
            "removeOutfitItem(257, " + component + ", 0, 0)",
            "afterItemRemoved(257, 0)",
            "hashOfName(\"SP_WEAPON_DUALWIELD\")",
            "setUnlocked(0xF4120C76(SP_WEAPON_DUALWIELD), false)",
            "updatePedVariation(257, 0, 1, 1, 1, 0)",
            "finishOutfitChange(257)"};
}

// Mirrors removeAction with its own dictionary and the \"holster\" clip, and switches the unlock
// on. Applying an item has no counterpart to afterItemRemoved, so the hash of the unlock follows
// directly.
inline Calls retrieveAction(const std::string& component) {
    const std::string dictionary = "mech_inventory@equip@fallback@base@unarmed@lhip";
    return {"animDictExists(\"" + dictionary + "\")",
            "requestAnimDict(\"" + dictionary + "\")",
            "playerPed()",
            "playAnim(257, \"" + dictionary + "\", \"holster\", 1, 1, 1000, 1, 1, 0, 0, 0, 0, 0)",
            "applyOutfitItem(257, " + component + ", 0, 0, 0)",
            "hashOfName(\"SP_WEAPON_DUALWIELD\")",
            "setUnlocked(0xF4120C76(SP_WEAPON_DUALWIELD), true)",
            "updatePedVariation(257, 0, 1, 1, 1, 0)",
            "finishOutfitChange(257)"};
}

// Keep removed; the unlock is switched off only when nothing of the category was worn.
inline Calls keepRemoved(bool wasWearing) {
    // The strip and the two calls that finish the outfit change are there in both cases: five
    // calls when something was worn, seven when nothing was, with the unlock's two in front.
    Calls calls;
    if (!wasWearing) {
        calls = {"hashOfName(\"SP_WEAPON_DUALWIELD\")",
                 "setUnlocked(0xF4120C76(SP_WEAPON_DUALWIELD), false)"};
    }
    calls.insert(calls.end(),
                 {"hashOfName(\"holsters_left\")", "playerPed()",
                  "stripCategory(257, 0xB6B6122D(holsters_left), 0, 0)",
                  "updatePedVariation(257, 0, 1, 1, 1, 0)", "finishOutfitChange(257)"});
    return calls;
}

}  // namespace testing_support
