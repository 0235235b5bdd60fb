// The model's working: each operation of the plug-in written out as the host calls and file
// events it must produce, taking every game result from the given world.
// Its hashes, texts, reach, holster set and paths are its own copies, on purpose: the soak
// catches a wrong fact in the plug-in's headers only because the model does not share them.
#include "model/frame_model.h"

#include <bit>
#include <cstddef>
#include <optional>
#include <utility>

namespace frame_model {
namespace {

// Native hashes the plug-in must call, by wrapper name.
constexpr std::uint64_t kHashOfName = 0xFD340785ADF8CFB7;
constexpr std::uint64_t kPlayerPed = 0x096275889B8E0EE0;
constexpr std::uint64_t kPlayerHorse = 0xB48050D326E9A2F3;
constexpr std::uint64_t kEntityCoords = 0xA86D5F069399F44D;
constexpr std::uint64_t kDistanceBetweenCoords = 0x0BE7F4E3CDBAFB28;
constexpr std::uint64_t kPromptGroupOfEntity = 0xB796970BD125FCE8;
constexpr std::uint64_t kIsWearingCategory = 0xFB4891BD7578CDC1;
constexpr std::uint64_t kVariationRefreshBlocked = 0xDB30BEC7A7A5CBD3;
constexpr std::uint64_t kComponentCount = 0x90403E8107B60E81;
constexpr std::uint64_t kComponentAtIndex = 0x77BA37622E22023B;
constexpr std::uint64_t kPromptRegisterBegin = 0x04F97DE45A519419;
constexpr std::uint64_t kPromptSetControlAction = 0xB5352B7494A08258;
constexpr std::uint64_t kCreateVarString = 0xFA925AC00EB830B9;
constexpr std::uint64_t kPromptSetText = 0x5DD02A8318420DD7;
constexpr std::uint64_t kPromptSetStandardMode = 0xCC6656799977741B;
constexpr std::uint64_t kPromptRegisterEnd = 0xF7AA2696A22AD8B9;
constexpr std::uint64_t kPromptSetPriority = 0xCA24F528D0D16289;
constexpr std::uint64_t kPromptSetGroup = 0x2F11D3A254169EA4;
constexpr std::uint64_t kPromptSetEnabled = 0x8A0FB4D03A630D21;
constexpr std::uint64_t kPromptSetVisible = 0x71215ACCFDE075EE;
constexpr std::uint64_t kPromptHoldCompleted = 0xC92AC953F0A982AE;
constexpr std::uint64_t kAnimDictExists = 0x537F44CB0D7F150D;
constexpr std::uint64_t kRequestAnimDict = 0xA862A2AD321F94B4;
constexpr std::uint64_t kPlayAnim = 0xEA47FE3719165B94;
constexpr std::uint64_t kRemoveOutfitItem = 0x0D7FFA1B2F69ED82;
constexpr std::uint64_t kAfterItemRemoved = 0xE9BD19F8121ADE3E;
constexpr std::uint64_t kApplyOutfitItem = 0xD3A7B003ED343FD9;
constexpr std::uint64_t kStripCategory = 0xDF631E4BCE1B1FC4;
constexpr std::uint64_t kSetUnlocked = 0x1B7C5ADA8A6910A0;
constexpr std::uint64_t kUpdatePedVariation = 0xCC8CA3E88256E58F;
constexpr std::uint64_t kFinishOutfitChange = 0x744B9EF44779D9AB;

// The component scan's scratch slot: one buffer for both arguments and every index.
constexpr int kScratchTag = 1;

// Compared with a plain "greater than" in frame(), so a distance of exactly 3.0 is still within
// reach.
constexpr float kReach = 3.0f;

// Tested through hashOfName, in this order, before the constants.
constexpr std::string_view kOffHandNames[] = {
    "clothing_sp_offhand_000",
    "upgrade_offhand_holster",
    "provision_reinforced_offhand_bear",
    "provision_reinforced_offhand_boar",
    "provision_reinforced_offhand_buffalo",
    "provision_reinforced_offhand_cougar",
    "provision_reinforced_offhand_deer",
    "provision_reinforced_offhand_gator",
    "provision_reinforced_offhand_panther",
    "provision_reinforced_offhand_rabbit",
    "provision_reinforced_offhand_snake",
    "clothing_sp_offhand_004",
};
// Compared directly, without a host call. A component that matches only here has therefore already
// caused one hash call for each of the twelve names above.
constexpr std::uint32_t kOffHandConstants[] = {
    0x359EFAD1, 0xA5A5989B, 0xA5A5989C, 0xA5A5989D, 0xA5A5989E, 0x359EFAD3, 0xA5A5999C, 0x7AA0C153,
};

// Argument slots as the host must receive them.
Slot u32(std::uint32_t v) {
    return Slot{Slot::Kind::value, v, {}, 0};
}
// For example -1 becomes 0x00000000FFFFFFFF, not sixty-four one bits.
Slot i32(std::int32_t v) {
    return u32(static_cast<std::uint32_t>(v));
}  // zero-extended
Slot boolean(bool v) {
    return u32(v ? 1 : 0);
}
// For example 1.0f is passed as 0x3F800000; widening it to double first would give different bits.
Slot f32(float v) {
    return u32(std::bit_cast<std::uint32_t>(v));
}  // low 32 bits, not widened
Slot u64(std::uint64_t v) {
    return Slot{Slot::Kind::value, v, {}, 0};
}
// Copies the characters, so the recorded slot does not depend on the caller's view staying alive.
Slot text(std::string_view s) {
    return Slot{Slot::Kind::text, 0, std::string(s), 0};
}
// The value stays 0 because the real address cannot be known here; the tag only says which slots
// must agree with each other.
Slot address(int tag) {
    return Slot{Slot::Kind::address, 0, {}, tag};
}

// The record of what the plug-in did, and the answers the game gives to it.
struct Game {
    // A reference into the world given to the constructor, so a Game must not outlive that world.
    const Answers& answers;
    const FrameWorld* frame;  // null during start-up
    const StartWorld* start;  // null during a frame
    std::vector<Event> events;
    // Next index into the start world's two prompt ids, as textsMade is for its two texts. A third
    // prompt would read past the end of both arrays.
    int promptsBegun = 0;
    int textsMade = 0;

    explicit Game(const StartWorld& world)
        : answers(world.answers), frame(nullptr), start(&world) {}
    explicit Game(const FrameWorld& world)
        : answers(world.answers), frame(&world), start(nullptr) {}

    // Events are kept in the order they happen, and that order is part of the expectation:
    // swapping two wrapper calls anywhere below changes what the model demands.
    void call(std::uint64_t hash, std::vector<Slot> slots) {
        Event e;
        e.kind = Event::Kind::native;
        e.hash = hash;
        e.slots = std::move(slots);
        events.push_back(std::move(e));
    }
    void file(Event::Kind kind, std::string bytes) {
        Event e;
        e.kind = kind;
        e.bytes = std::move(bytes);
        events.push_back(std::move(e));
    }
    void wait(std::uint32_t time) {
        Event e;
        e.kind = Event::Kind::wait;
        e.waitTime = time;
        events.push_back(std::move(e));
    }
};

// ---- Native wrappers: one call each, the result taken from the world.

std::uint32_t hashOfName(Game& g, std::string_view name) {
    g.call(kHashOfName, {text(name)});
    return g.answers.hashOfName(name);
}

// Reads the frame world, which is null during start-up, so this wrapper and the others that use
// g.frame may be called only from a frame.
std::int32_t playerPed(Game& g) {
    g.call(kPlayerPed, {});
    return g.frame->ped;
}

std::int32_t playerHorse(Game& g) {
    g.call(kPlayerHorse, {i32(0)});
    return g.frame->horse;
}

// Returns nothing: takeSample reads both positions straight from the world, and this only records
// that the game was asked.
void entityCoords(Game& g, std::int32_t entity) {
    g.call(kEntityCoords, {i32(entity), i32(1), i32(0)});
}

// The distance is the world's own answer and is not computed from the two points, so a world may
// pair any positions with any distance, NaN included.
float distanceBetweenCoords(Game& g, const float (&a)[3], const float (&b)[3]) {
    g.call(kDistanceBetweenCoords,
           {f32(a[0]), f32(a[1]), f32(a[2]), f32(b[0]), f32(b[1]), f32(b[2]), i32(0)});
    return g.frame->distance;
}

std::int32_t promptGroupOfEntity(Game& g, std::int32_t horse) {
    g.call(kPromptGroupOfEntity, {i32(horse)});
    return g.frame->promptGroup;
}

// The arguments are only recorded; the answer does not depend on which category is asked about.
bool isWearingCategory(Game& g, std::int32_t ped, std::uint32_t category) {
    g.call(kIsWearingCategory, {i32(ped), u32(category)});
    return g.frame->wearingLeftHolster;
}

bool variationRefreshBlocked(Game& g) {
    g.call(kVariationRefreshBlocked, {});
    return g.frame->refreshBlocked;
}

std::int32_t componentCount(Game& g, std::int32_t ped) {
    g.call(kComponentCount, {i32(ped)});
    return g.frame->componentCount;
}

std::uint32_t componentAtIndex(Game& g, std::int32_t ped, std::int32_t index) {
    g.call(kComponentAtIndex,
           {i32(ped), i32(index), i32(1), address(kScratchTag), address(kScratchTag)});
    // The count and the list are independent in the world. With a count of 3 and two listed
    // components, index 2 gives 0; a negative index turns into a huge unsigned one and gives 0 as
    // well.
    const auto& list = g.frame->components;
    const auto i = static_cast<std::size_t>(index);
    return i < list.size() ? list[i] : 0;
}

std::int32_t promptRegisterBegin(Game& g) {
    g.call(kPromptRegisterBegin, {});
    // The ids are handed out in call order, so the first prompt created gets promptIds[0] and the
    // second gets promptIds[1].
    return g.start->promptIds[g.promptsBegun++];
}

std::uint64_t createVarString(Game& g, std::string_view promptText) {
    g.call(kCreateVarString, {i32(10), text("LITERAL_STRING"), text(promptText)});
    return g.start->gameTexts[g.textsMade++];
}

void promptSetEnabled(Game& g, std::int32_t prompt, bool on) {
    g.call(kPromptSetEnabled, {i32(prompt), boolean(on)});
}

void promptSetVisible(Game& g, std::int32_t prompt, bool on) {
    g.call(kPromptSetVisible, {i32(prompt), boolean(on)});
}

// The world answers per prompt, so the caller passes the answer that belongs to this prompt.
bool promptHoldCompleted(Game& g, std::int32_t prompt, bool answer) {
    g.call(kPromptHoldCompleted, {i32(prompt), i32(0)});
    return answer;
}

bool animDictExists(Game& g, std::string_view dictionary) {
    g.call(kAnimDictExists, {text(dictionary)});
    return g.frame->dictionaryExists(dictionary);
}

void finishOutfitChange(Game& g, std::int32_t ped) {
    g.call(kFinishOutfitChange, {i32(ped)});
}

// ---- State file.

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// One field: optional sign and at least one digit after any white space. The magnitude saturates
// just above the largest 32-bit value so that any longer number still fails its range test.
struct Field {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// Moves pos past what it consumed and leaves it on the first character after the digits, where the
// next field begins. For "  -12 1" it gives negative, 12 and pos 5. No white space is needed
// before a signed field, so "12+1" reads as 12 and then 1.
std::optional<Field> readField(std::string_view bytes, std::size_t& pos) {
    while (pos < bytes.size() && isSpace(bytes[pos])) {
        ++pos;
    }
    if (pos == bytes.size()) {
        return std::nullopt;
    }
    Field f;
    if (bytes[pos] == '+' || bytes[pos] == '-') {
        f.negative = bytes[pos] == '-';
        ++pos;
    }
    // The sign must be followed directly by a digit, so "-" and "+ 1" both fail.
    if (pos == bytes.size() || !isDigit(bytes[pos])) {
        return std::nullopt;
    }
    constexpr std::uint64_t kTooLarge = 0x1'0000'0000;
    while (pos < bytes.size() && isDigit(bytes[pos])) {
        f.magnitude = f.magnitude * 10 + static_cast<std::uint64_t>(bytes[pos] - '0');
        // Clamping after every digit keeps the next multiplication far below the 64-bit limit,
        // however long the number is. 4294967296 equals the limit and is not clamped, but it still
        // fails the component's range test.
        if (f.magnitude > kTooLarge) {
            f.magnitude = kTooLarge;
        }
        ++pos;
    }
    return f;
}

// A minus sign wraps modulo 2^32 instead of failing: "-1" gives 4294967295 and "-4294967295" gives
// 1. The range test looks at the magnitude alone, so "-4294967296" is rejected.
std::optional<std::uint32_t> readComponent(std::string_view bytes, std::size_t& pos) {
    const auto f = readField(bytes, pos);
    if (!f || f->magnitude > 0xFFFFFFFF) {
        return std::nullopt;
    }
    const auto m = static_cast<std::uint32_t>(f->magnitude);
    return f->negative ? static_cast<std::uint32_t>(0u - m) : m;
}

// The number is judged by value and not by spelling: "+1" and "0001" are true, while "2" and "-1"
// fail.
std::optional<bool> readFlag(std::string_view bytes, std::size_t& pos) {
    const auto f = readField(bytes, pos);
    if (!f) {
        return std::nullopt;
    }
    if (f->magnitude == 0) {
        return false;  // "-0" too
    }
    if (f->magnitude == 1 && !f->negative) {
        return true;
    }
    return std::nullopt;
}

// The three fields in order; nothing after the third is looked at.
std::optional<HolsterState> readHolsterState(std::string_view bytes) {
    // One position runs through all three reads. The state is built only after the last one
    // succeeds, so a caller never sees a partly read file.
    std::size_t pos = 0;
    const auto component = readComponent(bytes, pos);
    if (!component) {
        return std::nullopt;
    }
    const auto worn = readFlag(bytes, pos);
    if (!worn) {
        return std::nullopt;
    }
    const auto previous = readFlag(bytes, pos);
    if (!previous) {
        return std::nullopt;
    }
    return HolsterState{*component, *worn, *previous};
}

// A missing folder, a missing file, a folder standing at the path and an unreadable file all count
// alike as not opening.
bool opensForReading(const StateFile& file) {
    return file.folderExists && file.entry == StateFile::Entry::regularFile && file.readable;
}

// A save creates the file but not its folder. For an existing file only the writable flag counts,
// so a file that cannot be read may still be overwritten.
bool opensForWriting(const StateFile& file) {
    if (!file.folderExists) {
        return false;
    }
    if (file.entry == StateFile::Entry::none) {
        return true;
    }
    return file.entry == StateFile::Entry::regularFile && file.writable;
}

// What a load must do with content that opens but cannot be read: at start-up the worn defaults
// apply; the retrieve's re-read keeps what memory holds.
enum class OnUnreadable { useDefaults, keepValues };

// A file that does not open leaves the state alone and records no event, whichever rule applies.
// Once it opens, the read is recorded with the whole content, even if that content then fails to
// parse.
void loadHolsterState(Game& g, const StateFile& file, HolsterState& state, OnUnreadable rule) {
    if (!opensForReading(file)) {
        return;
    }
    g.file(Event::Kind::fileRead, file.bytes);
    if (const auto read = readHolsterState(file.bytes)) {
        state = *read;
    } else if (rule == OnUnreadable::useDefaults) {
        // Both flags are set alike, so synchronise sees no change and the first frame does not
        // overwrite the unreadable file on its own account.
        state = HolsterState{0, true, true};
    }
}

// Takes the values one by one, because callers may write a previous flag that differs from the
// worn flag. A file that cannot be opened for writing drops the save silently, with no event and
// no change to the state in memory.
void saveHolsterState(Game& g, StateFile& file, std::uint32_t component, bool worn, bool previous) {
    if (!opensForWriting(file)) {
        return;
    }
    // A newly created file must be readable and writable, or the next load or save in the model
    // would wrongly skip it.
    if (file.entry == StateFile::Entry::none) {
        file.entry = StateFile::Entry::regularFile;
        file.readable = true;
        file.writable = true;
    }
    // Component 7, worn, previously not worn gives "7 1 0", with no newline at the end.
    file.bytes = std::to_string(component) + (worn ? " 1" : " 0") + (previous ? " 1" : " 0");
    g.file(Event::Kind::fileWrite, file.bytes);
}

// ---- Prompts.

std::int32_t createHoldPrompt(Game& g, std::string_view promptText) {
    // The id from the begin call is used by each later step, and the text must be made before it
    // can be set. The prompt ends up disabled and hidden, and stays so until a frame offers it.
    const std::int32_t id = promptRegisterBegin(g);
    const std::uint32_t control = hashOfName(g, "INPUT_SPRINT");
    g.call(kPromptSetControlAction, {i32(id), u32(control)});
    const std::uint64_t gameText = createVarString(g, promptText);
    g.call(kPromptSetText, {i32(id), u64(gameText)});
    g.call(kPromptSetStandardMode, {i32(id), i32(1)});
    g.call(kPromptRegisterEnd, {i32(id)});
    promptSetEnabled(g, id, false);
    promptSetVisible(g, id, false);
    return id;
}

// The remove prompt must come first: the world's ids and texts are handed out by position. Both
// priorities are set only after both prompts are registered.
void createHolsterPrompts(Game& g, std::int32_t& removePrompt, std::int32_t& retrievePrompt) {
    removePrompt = createHoldPrompt(g, "Remove Off-Hand");
    retrievePrompt = createHoldPrompt(g, "Retrieve Off-Hand");
    g.call(kPromptSetPriority, {i32(removePrompt), i32(3)});
    g.call(kPromptSetPriority, {i32(retrievePrompt), i32(3)});
}

// Nothing remembers whether the prompt was already on offer, so all three calls are repeated in
// each frame that offers it, with the group sampled in that frame.
void offerPrompt(Game& g, std::int32_t prompt, std::int32_t group) {
    g.call(kPromptSetGroup, {i32(prompt), i32(group), i32(0)});
    promptSetEnabled(g, prompt, true);
    promptSetVisible(g, prompt, true);
}

// Also repeated in each frame without an offer; the prompt's group is left as it was.
void withdrawPrompt(Game& g, std::int32_t prompt) {
    promptSetEnabled(g, prompt, false);
    promptSetVisible(g, prompt, false);
}

bool promptCompleted(Game& g, std::int32_t prompt, bool answer) {
    return promptHoldCompleted(g, prompt, answer);
}

// ---- Frame sample and component scan.

struct FrameSample {
    std::int32_t ped = 0;
    std::int32_t horse = 0;
    float horseDistance = 0;
    std::int32_t horsePromptGroup = 0;
    bool wearingLeftHolster = false;
    bool refreshBlocked = false;
};

// Runs first in the frame, and the later steps keep using these values. After a removal, for
// example, wearingLeftHolster still holds the answer from the start of the frame.
FrameSample takeSample(Game& g) {
    FrameSample s;
    s.ped = playerPed(g);
    s.horse = playerHorse(g);
    entityCoords(g, s.ped);
    entityCoords(g, s.horse);
    s.horseDistance = distanceBetweenCoords(g, g.frame->playerPosition, g.frame->horsePosition);
    s.horsePromptGroup = promptGroupOfEntity(g, s.horse);
    // The name is hashed anew in each frame and not cached, so the hash call belongs to the
    // expected sequence.
    const std::uint32_t category = hashOfName(g, "holsters_left");
    s.wearingLeftHolster = isWearingCategory(g, s.ped, category);
    s.refreshBlocked = variationRefreshBlocked(g);
    return s;
}

// Each name is hashed at the moment of its comparison, so a match stops the hashing.
bool isOffHandComponent(Game& g, std::uint32_t component) {
    for (const auto name : kOffHandNames) {
        // A component equal to the first name's hash costs one call, and one that matches no name
        // costs twelve.
        if (hashOfName(g, name) == component) {
            return true;
        }
    }
    for (const auto constant : kOffHandConstants) {
        if (constant == component) {
            return true;
        }
    }
    return false;
}

// The loop does not stop at a match: each index is asked for, and the last matching component
// wins. With no match, or a count of zero or less, the remembered component stays.
void scanComponents(Game& g, const FrameSample& sample, HolsterState& state) {
    const std::int32_t count = componentCount(g, sample.ped);
    for (std::int32_t index = 0; index < count; ++index) {
        const std::uint32_t component = componentAtIndex(g, sample.ped, index);
        if (isOffHandComponent(g, component)) {
            state.holsterComponent = component;
        }
    }
}

// The file must follow every change of the worn flag by the next frame.
void synchronise(Game& g, StateFile& file, HolsterState& state) {
    // Removing sets the worn flag to false and leaves previousWorn true, so this passes on the
    // next frame and the file goes from "7 0 1" to "7 0 0".
    if (state.offHandWorn == state.previousWorn) {
        return;
    }
    // Updated before the save and whatever its result, so a save that cannot open the file is not
    // tried again on later frames.
    state.previousWorn = state.offHandWorn;
    saveHolsterState(g, file, state.holsterComponent, state.offHandWorn, state.offHandWorn);
}

// ---- Actions.

void setOffHandUnlock(Game& g, bool on) {
    const std::uint32_t unlock = hashOfName(g, "SP_WEAPON_DUALWIELD");
    g.call(kSetUnlocked, {u32(unlock), boolean(on)});
}

void refreshAppearance(Game& g, const FrameSample& sample) {
    // A blocked refresh is skipped, not postponed; callers carry on with their remaining steps.
    if (sample.refreshBlocked) {
        return;
    }
    g.call(kUpdatePedVariation, {i32(sample.ped), i32(0), i32(1), i32(1), i32(1), i32(0)});
}

void playHolsterAnimation(Game& g, const std::string& dictionary, const std::string& clip) {
    // The test guards only the request; the animation call below is made even when the dictionary
    // does not exist.
    if (animDictExists(g, dictionary)) {
        g.call(kRequestAnimDict, {text(dictionary)});
    }
    // The ped is asked for again here instead of being taken from the sample, which adds one more
    // expected call.
    const std::int32_t ped = playerPed(g);
    g.call(kPlayAnim, {i32(ped), text(dictionary), text(clip), f32(1.0f), f32(1.0f), i32(1000),
                       i32(1), f32(1.0f), i32(0), i32(0), i32(0), i32(0), i32(0)});
}

void removeOffHand(Game& g, StateFile& file, const FrameSample& sample, HolsterState& state) {
    playHolsterAnimation(g, "mech_inventory@equip@fallback@base@unarmed@dual_shortarms_lhip",
                         "unholster");
    // Uses the remembered component, which this frame's scan may just have replaced, so the scan
    // has to come before the actions.
    g.call(kRemoveOutfitItem, {i32(sample.ped), u32(state.holsterComponent), i32(0), i32(0)});
    g.call(kAfterItemRemoved, {i32(sample.ped), i32(0)});
    setOffHandUnlock(g, false);
    refreshAppearance(g, sample);
    state.offHandWorn = false;
    // previousWorn keeps its old value on purpose of the next frame's synchronise, which detects
    // the change by the difference and writes the file once more.
    saveHolsterState(g, file, state.holsterComponent, false, state.previousWorn);
    finishOutfitChange(g, sample.ped);
}

void retrieveOffHand(Game& g, StateFile& file, const FrameSample& sample, HolsterState& state) {
    // The file is read again before anything is applied, so its component takes precedence over
    // the one in memory. Its previous flag is taken over too and goes into the save below: "7 0 0"
    // becomes "7 1 0" here and "7 1 1" on the next frame.
    loadHolsterState(g, file, state, OnUnreadable::keepValues);
    playHolsterAnimation(g, "mech_inventory@equip@fallback@base@unarmed@lhip", "holster");
    g.call(kApplyOutfitItem,
           {i32(sample.ped), u32(state.holsterComponent), i32(0), i32(0), i32(0)});
    setOffHandUnlock(g, true);
    refreshAppearance(g, sample);
    state.offHandWorn = true;
    saveHolsterState(g, file, state.holsterComponent, true, state.previousWorn);
    finishOutfitChange(g, sample.ped);
}

// Called in each frame that ends with the off-hand not worn, including the frame of the removal
// itself. There the sample usually still reports the holster as worn, so the unlock call is
// skipped, removeOffHand having made it already.
void enforceRemoved(Game& g, const FrameSample& sample) {
    if (!sample.wearingLeftHolster) {
        setOffHandUnlock(g, false);
    }
    const std::uint32_t category = hashOfName(g, "holsters_left");
    // The strip call uses this newly asked ped, while the refresh and the finishing call use the
    // sampled one.
    const std::int32_t ped = playerPed(g);
    g.call(kStripCategory, {i32(ped), u32(category), i32(0), i32(0)});
    refreshAppearance(g, sample);
    finishOutfitChange(g, sample.ped);
}

}  // namespace

// Resets all members first, so one model can be started again. If the file does not open, the
// state stays at component 0 and not worn, and the first frame enforces the removal; if it opens
// but cannot be parsed, the worn defaults apply instead.
std::vector<Event> FrameModel::startUp(const StartWorld& world, StateFile& file) {
    Game g(world);
    state_ = HolsterState{0, false, false};
    removePrompt_ = 0;
    retrievePrompt_ = 0;
    loadHolsterState(g, file, state_, OnUnreadable::useDefaults);
    createHolsterPrompts(g, removePrompt_, retrievePrompt_);
    // A member of a local object is not moved implicitly on return, so std::move saves copying the
    // whole list.
    return std::move(g.events);
}

std::vector<Event> FrameModel::frame(const FrameWorld& world, StateFile& file) {
    Game g(world);

    const FrameSample sample = takeSample(g);

    // Comes before the scan, so a change made in the last frame is saved with the component held
    // then, not with one found in this frame.
    synchronise(g, file, state_);

    if (sample.wearingLeftHolster) {
        scanComponents(g, sample, state_);
    }

    // NaN never compares greater, so it offers.
    const bool withinReach = !(sample.horseDistance > kReach);
    // The two offers need opposite worn flags, so at most one prompt is on offer. When the
    // remembered flag and the game's answer disagree, both are withdrawn.
    if (state_.offHandWorn && sample.wearingLeftHolster && withinReach) {
        offerPrompt(g, removePrompt_, sample.horsePromptGroup);
    } else {
        withdrawPrompt(g, removePrompt_);
    }
    if (!state_.offHandWorn && !sample.wearingLeftHolster && withinReach) {
        offerPrompt(g, retrievePrompt_, sample.horsePromptGroup);
    } else {
        withdrawPrompt(g, retrievePrompt_);
    }

    // Completion is asked for both prompts in every frame, even for one just withdrawn. If both
    // report completion, the removal runs first and the retrieval then reads the file again and
    // leaves the off-hand worn.
    if (promptCompleted(g, removePrompt_, world.removeCompleted)) {
        removeOffHand(g, file, sample, state_);
    }
    if (promptCompleted(g, retrievePrompt_, world.retrieveCompleted)) {
        retrieveOffHand(g, file, sample, state_);
    }

    // Tests the flag after the actions, so a removal is enforced within its own frame and a
    // retrieval suppresses the enforcement at once.
    if (!state_.offHandWorn) {
        enforceRemoved(g, sample);
    }

    g.wait(0);
    return std::move(g.events);
}

}  // namespace frame_model
