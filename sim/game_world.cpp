// How the game double answers each native and what each one changes in its world.
#include "sim/game_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "sim/call_format.h"
#include "sim/game_hash.h"
#include "sim/game_names.h"
#include "src/holster/game_identifiers.h"
#include "src/host/native_catalogue.h"

namespace sim {
namespace {

// The bytes of a result that the plug-in does not read carry the unused pattern (game_world.h);
// which bytes those are, the native's result kind says (native_kind.h).
ResultSlots withUnreadBytes(const offhand::NativeInfo& native, const ResultSlots& answer) {
    // The pattern goes only where the result kind says the plug-in does not read, so `answer`
    // passes its own answers and a replay's through here alike. The slots are copied one by one
    // because the two sides use different types for them.
    const offhand::AnswerSlots slots = offhand::withUnreadBytes(
        offhand::answerForm(native.result), {answer[0], answer[1], answer[2]}, unusedSlot);
    return {slots[0], slots[1], slots[2]};
}

// The rows' answers, as the plug-in reads them.
template <class Value>
ResultSlots fourBytes(Value value) {
    // A float travels as its bit pattern, not as a converted number: 1.0f becomes 0x3F800000. An
    // integer goes through the unsigned 32-bit type first, so -1 becomes 0x00000000FFFFFFFF and no
    // sign bits spill into the upper half; a bool becomes 0 or 1.
    if constexpr (std::is_floating_point_v<Value>) {
        return {std::bit_cast<std::uint32_t>(value), 0, 0};
    } else {
        return {static_cast<std::uint32_t>(value), 0, 0};
    }
}
// One coordinate per slot, as float bits in the slot's lower half.
ResultSlots position(const Vec3& p) {
    return {std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y),
            std::bit_cast<std::uint32_t>(p.z)};
}

// An argument is pushed as 64 bits but read here as 32, so whatever the upper half holds is
// dropped. `at` throws where the call has too few arguments.
std::int32_t i32(const HostCall& call, std::size_t i) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(call.args.at(i)));
}
std::uint32_t u32(const HostCall& call, std::size_t i) {
    return static_cast<std::uint32_t>(call.args.at(i));
}
float f32(const HostCall& call, std::size_t i) {
    return std::bit_cast<float>(u32(call, i));
}

// The pointer leads into `w.prompts` and holds only until a prompt is added, so callers use it
// within the one native and do not keep it.
GamePrompt* promptById(GameWorld& w, std::int32_t id) {
    const auto it = std::ranges::find(w.prompts, id, &GamePrompt::id);
    return it == w.prompts.end() ? nullptr : &*it;
}

Vec3 entityPosition(const GameWorld& w, std::int32_t entity) {
    if (entity == w.player) {
        return w.playerPosition;
    }
    // An entity that is neither player nor horse stands at the origin. The test against 0 keeps
    // entity 0 from getting the horse's position while the player has no horse.
    return entity == w.horse && w.horse != 0 ? w.horsePosition : Vec3{};
}

// The player's outfit items whose `field` is the call's second argument come off, each named in
// the changes with `how`.
void takeOff(GameWorld& w, const HostCall& call, std::uint32_t OutfitItem::*field,
             std::string_view how) {
    if (i32(call, 0) != w.player) {
        return;
    }
    const auto which = [&](const OutfitItem& item) { return item.*field == u32(call, 1); };
    // Names are noted before anything is erased, since the erased items are what the names come
    // from. An item that is not worn leaves no change behind.
    for (const OutfitItem& item : w.outfit) {
        if (which(item)) {
            w.changes.push_back(hashName(item.component) + " " + std::string(how));
        }
    }
    std::erase_if(w.outfit, which);
}

// A prompt native's effect: its second argument (or, for a flag it only raises, true) into the
// prompt it names; a prompt the game does not have is left be.
template <auto Member, bool Raised = false>
void setPrompt(GameWorld& w, const HostCall& call) {
    GamePrompt* prompt = promptById(w, i32(call, 0));
    if (prompt == nullptr) {
        return;
    }
    using Value = std::remove_reference_t<decltype(prompt->*Member)>;
    // A raised flag never touches the second argument, so it also works for a native that passes
    // only the prompt.
    if constexpr (Raised) {
        prompt->*Member = true;
    } else if constexpr (std::is_same_v<Value, bool>) {
        prompt->*Member = call.args.at(1) != 0;
    } else {
        // The argument's lower 32 bits are cast to the member's type, so 0xFFFFFFFF becomes -1 in
        // a signed member such as `mode`.
        prompt->*Member = static_cast<Value>(u32(call, 1));
    }
}

// One row per native of the plug-in's catalogue: how the world answers it or, for a native
// without a result, what it changes in the world (every slot of its result then unused).
struct NativeAnswer {
    // `answer` finds the row by this entry's hash and takes from its result kind which bytes to
    // pattern. Of the two function pointers below, one is set and the other null.
    const offhand::NativeInfo* native;
    ResultSlots (*answer)(GameWorld&, const HostCall&) = nullptr;
    void (*effect)(GameWorld&, const HostCall&) = nullptr;
};

namespace n = offhand::natives;
using W = GameWorld;
using C = HostCall;

constexpr NativeAnswer nativeAnswers[] = {
    // Sampling the player and the horse, and the component scan.
    {&n::hashOfName, [](W&, const C& c) { return fourBytes(gameHash(c.strings.at(0))); }},
    {&n::playerPed, [](W& w, const C&) { return fourBytes(w.player); }},
    {&n::playerHorse, [](W& w, const C&) { return fourBytes(w.horse); }},
    {&n::entityCoords, [](W& w, const C& c) { return position(entityPosition(w, i32(c, 0))); }},
    {&n::distanceBetweenCoords,
     [](W&, const C& c) {
         const float dx = f32(c, 0) - f32(c, 3);
         const float dy = f32(c, 1) - f32(c, 4);
         // The seventh argument decides whether height counts. From (0, 0, 0) to (3, 4, 12) the
         // distance is 13 with it set and 5 with it 0.
         const float dz = i32(c, 6) != 0 ? f32(c, 2) - f32(c, 5) : 0.0f;
         return fourBytes(std::sqrt(dx * dx + dy * dy + dz * dz));
     }},
    {&n::promptGroupOfEntity,
     [](W& w, const C& c) {
         return fourBytes(i32(c, 0) == w.horse && w.horse != 0 ? w.horseGroup : 0);
     }},
    {&n::isWearingCategory,
     [](W& w, const C& c) { return fourBytes(i32(c, 0) == w.player && w.wears(u32(c, 1))); }},
    {&n::variationRefreshBlocked, [](W& w, const C&) { return fourBytes(w.refreshBlocked); }},
    {&n::componentCount,
     [](W& w, const C& c) {
         return fourBytes(i32(c, 0) == w.player ? static_cast<std::int32_t>(w.outfit.size()) : 0);
     }},
    {&n::componentAtIndex,
     [](W& w, const C& c) {
         const std::int32_t index = i32(c, 1);
         // The index stays signed until it has been checked, so a negative one is caught here
         // instead of turning into a huge unsigned one. This return comes before any write, which
         // leaves the caller's scratch slots as they were.
         if (i32(c, 0) != w.player || index < 0 || index >= std::ssize(w.outfit)) {
             return fourBytes(0u);
         }
         // The game fills the caller's two scratch slots: through the fourth argument its
         // record, the category first and a pattern after it, through the fifth the category.
         const OutfitItem& item = w.outfit[static_cast<std::size_t>(index)];
         // Widened to 64 bits so that the copies below fill eight bytes, the upper four of them
         // zero.
         const std::uint64_t category = item.category;
         auto* record = reinterpret_cast<unsigned char*>(c.args.at(3));
         // The pattern goes in first and the category over its start. With a record of 128 bytes,
         // 8 hold the category and 120 hold 0xA5; with 8, no pattern is left. The caller's memory
         // must have room for `componentRecordBytes` here and for eight bytes at the fifth
         // argument.
         std::memset(record, 0xA5, w.componentRecordBytes);
         std::memcpy(record, &category, std::min(sizeof category, w.componentRecordBytes));
         std::memcpy(reinterpret_cast<void*>(c.args.at(4)), &category, sizeof category);
         return fourBytes(item.component);
     }},
    // Prompts.
    {&n::promptRegisterBegin,
     [](W& w, const C&) {
         GamePrompt prompt;
         // The first prompt gets 1001, the next 1002, unless a replay has set the counter to its
         // own id just before. The prompt is not shown until promptRegisterEnd raises
         // `registered`.
         prompt.id = w.nextPromptId++;
         w.prompts.push_back(prompt);
         return fourBytes(prompt.id);
     }},
    {&n::promptSetControlAction, nullptr, setPrompt<&GamePrompt::control>},
    {&n::createVarString,
     [](W& w, const C& c) -> ResultSlots {
         const bool literal = c.strings.at(1) == offhand::literalTextFormat;
         // Any other format is stored as an empty text rather than skipped, so that `gameTexts`
         // and `gameTextHandles` stay the same length and share their indices.
         w.gameTexts.push_back(literal ? c.strings.at(2) : "");
         w.gameTextHandles.push_back(gameTextHandle(w.gameTexts.size() - 1));
         return {w.gameTextHandles.back(), 0, 0};
     }},
    {&n::promptSetText, nullptr,
     [](W& w, const C& c) {
         // The handle is looked up, not turned back into an index by arithmetic, because in a
         // replay it may be a recorded one that `gameTextHandle` never made. An unknown handle
         // gives an empty text.
         const auto handle = std::ranges::find(w.gameTextHandles, c.args.at(1));
         const std::string text =
             handle == w.gameTextHandles.end()
                 ? ""
                 : w.gameTexts[static_cast<std::size_t>(handle - w.gameTextHandles.begin())];
         if (GamePrompt* prompt = promptById(w, i32(c, 0))) {
             prompt->text = text;
         }
     }},
    {&n::promptSetStandardMode, nullptr, setPrompt<&GamePrompt::mode>},
    {&n::promptRegisterEnd, nullptr, setPrompt<&GamePrompt::registered, true>},
    {&n::promptSetPriority, nullptr, setPrompt<&GamePrompt::priority>},
    {&n::promptSetGroup, nullptr, setPrompt<&GamePrompt::group>},
    {&n::promptSetEnabled, nullptr, setPrompt<&GamePrompt::enabled>},
    {&n::promptSetVisible, nullptr, setPrompt<&GamePrompt::visible>},
    {&n::promptHoldCompleted,
     [](W& w, const C& c) {
         // `completed` is set at the end of one frame and cleared at the end of the next, so the
         // script sees it during a single frame. An unknown prompt counts as not completed.
         const GamePrompt* prompt = promptById(w, i32(c, 0));
         return fourBytes(prompt != nullptr && prompt->completed);
     }},
    // Animation and outfit.
    {&n::animDictExists,
     [](W& w, const C& c) { return fourBytes(w.animDictionaries.contains(c.strings.at(0))); }},
    {&n::requestAnimDict, nullptr,
     [](W& w, const C& c) { w.requestedDictionaries.push_back(c.strings.at(0)); }},
    {&n::playAnim, nullptr,
     [](W& w, const C& c) {
         w.clipsPlayed.push_back({i32(c, 0), c.strings.at(1), c.strings.at(2)});
         w.changes.push_back("clip \"" + c.strings.at(2) + "\" played");
     }},
    {&n::removeOutfitItem, nullptr,
     [](W& w, const C& c) { takeOff(w, c, &OutfitItem::component, "removed"); }},
    // The game's own bookkeeping after a removal: nothing in this world.
    {&n::afterItemRemoved, nullptr, [](W&, const C&) {}},
    {&n::applyOutfitItem, nullptr,
     [](W& w, const C& c) {
         const std::uint32_t component = u32(c, 1);
         // A component already worn is not put on again and adds no change. One that
         // `categoryOfComponent` does not know is worn under category 0.
         if (i32(c, 0) == w.player && component != 0 && !w.wearsComponent(component)) {
             w.wear(component, categoryOfComponent(component));
             w.changes.push_back(hashName(component) + " put on");
         }
     }},
    {&n::stripCategory, nullptr,
     [](W& w, const C& c) { takeOff(w, c, &OutfitItem::category, "stripped"); }},
    {&n::setUnlocked, nullptr,
     [](W& w, const C& c) {
         const bool on = c.args.at(1) != 0;
         // The first setting of an unlock is noted as a change even if it is off, because nothing
         // was known before. Off, off, on gives two changes: " off", then " on".
         const auto [it, added] = w.unlocks.try_emplace(u32(c, 0), !on);
         if (added || it->second != on) {
             w.changes.push_back(hashName(u32(c, 0)) + (on ? " on" : " off"));
         }
         it->second = on;
     }},
    // The game's own redrawing of the outfit: nothing in this world either.
    {&n::updatePedVariation, nullptr, [](W&, const C&) {}},
    {&n::finishOutfitChange, nullptr, [](W&, const C&) {}},
};

// Every native of the catalogue has exactly one row, an answer where it has a result and an
// effect where it has none: a native added to the catalogue without a row fails the build.
constexpr bool everyNativeAnsweredOnce() {
    const bool rowsFit = std::ranges::all_of(nativeAnswers, [](const NativeAnswer& row) {
        const bool hasResult = offhand::hasAnswer(row.native->result);
        return (row.answer != nullptr) == hasResult && (row.effect != nullptr) != hasResult;
    });
    // Equal sizes together with one matching row per native rule out a missing row, a doubled one
    // and one for a native outside the catalogue.
    return rowsFit && std::size(nativeAnswers) == offhand::nativeCatalogue.size() &&
           std::ranges::all_of(offhand::nativeCatalogue, [](const offhand::NativeInfo& native) {
               return std::ranges::count(nativeAnswers, native.hash, [](const NativeAnswer& row) {
                          return row.native->hash;
                      }) == 1;
           });
}
static_assert(everyNativeAnsweredOnce(),
              "each native of the catalogue needs one row in nativeAnswers: an answer for a "
              "native with a result, an effect for one without");

}  // namespace

std::uint32_t leftHolsterCategory() {
    return gameHash(offhand::leftHolsterCategoryName);
}
std::uint32_t sprintControl() {
    return gameHash(offhand::sprintControlName);
}

std::uint32_t categoryOfComponent(std::uint32_t component) {
    // Holsters known by name are hashed for the comparison; those known only by hash are compared
    // as they are.
    const bool holster =
        std::ranges::find(offHandHolsterNames, component, gameHash) != offHandHolsterNames.end() ||
        std::ranges::find(offHandHolsterHashes, component) != offHandHolsterHashes.end();
    return holster ? leftHolsterCategory() : 0;
}

void GameWorld::wear(std::uint32_t component, std::uint32_t category) {
    // A component is worn once: wearing it again keeps the category it already has.
    if (!wearsComponent(component)) {
        outfit.push_back({component, category});
    }
}

void GameWorld::wear(std::string_view componentName) {
    const std::uint32_t component = gameHash(componentName);
    wear(component, categoryOfComponent(component));
}

bool GameWorld::wears(std::uint32_t category) const {
    return std::ranges::any_of(outfit, [&](const OutfitItem& i) { return i.category == category; });
}

bool GameWorld::wearsComponent(std::uint32_t component) const {
    return std::ranges::any_of(outfit,
                               [&](const OutfitItem& i) { return i.component == component; });
}

void GameWorld::holdSprint(bool held) {
    // This leaves `holdSpent` alone. A control let go and pressed again between two frames is
    // still the same hold, since `endFrame` has to see it released.
    heldControl = held ? sprintControl() : 0;
}

const GamePrompt* GameWorld::findPrompt(std::string_view text) const {
    const auto it = std::ranges::find(prompts, text, &GamePrompt::text);
    return it == prompts.end() ? nullptr : &*it;
}

float GameWorld::horseDistance() const {
    // Without a horse the distance is taken from the origin, as `entityPosition` places entity 0.
    // Height is left out.
    const Vec3 h = horse != 0 ? horsePosition : Vec3{};
    return std::hypot(playerPosition.x - h.x, playerPosition.y - h.y);
}

bool GameWorld::unlocked(std::string_view unlockName) const {
    // An unlock that was never set counts as off.
    const auto it = unlocks.find(gameHash(unlockName));
    return it != unlocks.end() && it->second;
}

void GameWorld::endFrame() {
    if (heldControl == 0) {
        holdSpent = false;
    }
    bool completedNow = false;
    for (GamePrompt& prompt : prompts) {
        // Cleared for each prompt before the checks, so that a completion lasts one frame and does
        // not linger on a prompt hidden meanwhile.
        prompt.completed = false;
        if (!prompt.shown() || holdSpent || prompt.control != heldControl) {
            prompt.holdProgress = 0;
            continue;
        }
        // With 3 frames to complete, the progress goes 1, 2, 3 and the prompt completes at the end
        // of the third held frame. A frame without the hold, or with the prompt hidden, starts it
        // from 0 again.
        if (++prompt.holdProgress >= holdFramesToComplete) {
            prompt.completed = true;
            prompt.holdProgress = 0;
            completedNow = true;
        }
    }
    // Set only after the loop: several prompts on the same control can complete in the same frame,
    // whereas setting it inside would reset those that come later in the list.
    holdSpent = holdSpent || completedNow;
}

ResultSlots GameWorld::answer(const HostCall& call, const std::optional<ResultSlots>& given) {
    // A forced result wins over a replay's too. It is returned as it is, without the pattern, and
    // the world does not follow the call: no effect runs and no prompt or text is made.
    if (const auto forced = forceResult ? forceResult(call) : std::nullopt) {
        return *forced;
    }
    const auto row = std::ranges::find(nativeAnswers, call.hash,
                                       [](const NativeAnswer& a) { return a.native->hash; });
    if (row == std::end(nativeAnswers)) {
        return given.value_or(ResultSlots{});
    }
    if (row->effect != nullptr) {
        row->effect(*this, call);
        return withUnreadBytes(*row->native, {});
    }
    // Has to come before the row runs, because the row takes its id from `nextPromptId`. A given
    // id of 7 makes prompt 7 and leaves the counter at 8.
    if (given && row->native->hash == offhand::natives::promptRegisterBegin.hash) {
        nextPromptId = static_cast<std::int32_t>((*given)[0]);  // the prompt takes the given id
    }
    // Run even where a replay's answer replaces the result, for what the row does to the world on
    // the way.
    const ResultSlots own = row->answer(*this, call);
    // Has to come after the row, which is what appends the handle replaced here; promptSetText
    // then finds the text by the recorded handle.
    if (given && row->native->hash == offhand::natives::createVarString.hash) {
        gameTextHandles.back() = (*given)[0];  // and the text the given handle
    }
    return withUnreadBytes(*row->native, given.value_or(own));
}

}  // namespace sim
