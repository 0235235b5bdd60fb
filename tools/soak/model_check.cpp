// Asking the game double what it will answer, without changing its world, and comparing call by
// call: hashes and every slot, strings by their text, buffers by being one and the same.
#include "tools/soak/model_check.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <map>

#include "sim/call_format.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "src/host/native_catalogue.h"

namespace soak {
namespace {

namespace fs = std::filesystem;
using frame_model::Event;
using frame_model::Slot;
namespace natives = offhand::natives;

// The double's answer to one native, as if the plug-in had called it.
sim::ResultSlots ask(sim::GameWorld& world, const offhand::NativeInfo& native,
                     std::vector<std::uint64_t> args = {}, std::vector<std::string> strings = {}) {
    sim::HostCall call;
    call.hash = native.hash;
    call.args = std::move(args);
    call.strings = std::move(strings);
    // Pads the texts with empty ones to one per argument, so that a text and its argument share an
    // index. A name is asked for as argument 1 with its text at index 0: the 1 stands where the
    // plug-in would pass a pointer.
    call.strings.resize(call.args.size());
    return world.answer(call);
}

// Keeps the lower 32 bits of a slot. It also prepares signed ids as arguments: -0x0303 widens to
// 64 bits with its sign, and the cut leaves 0xFFFFFCFD with zeros above, where a plain conversion
// would fill the upper half with ones.
std::uint32_t low(std::uint64_t slot) {
    return static_cast<std::uint32_t>(slot);
}
std::int32_t int32(const sim::ResultSlots& r) {
    return static_cast<std::int32_t>(low(r[0]));
}
// Reinterprets the bits and does not convert the number: a slot of 0x3F800000 reads as 1.0f.
float real(std::uint64_t slot) {
    return std::bit_cast<float>(low(slot));
}

bool sameSlot(const Slot& slot, const sim::HostCall& a, std::size_t i,
              std::map<int, std::uint64_t>& addresses) {
    switch (slot.kind) {
        case Slot::Kind::value:
            return a.args[i] == slot.value;
        case Slot::Kind::text:
            return a.args[i] != 0 && a.strings.at(i) == slot.text;
        case Slot::Kind::address:
            // The first address seen under a tag is bound to it, as try_emplace leaves an existing
            // entry alone; each later slot with that tag must hold the same address. Zero is
            // turned down first, so null never gets bound.
            return a.args[i] != 0 &&
                   addresses.try_emplace(slot.addressTag, a.args[i]).first->second == a.args[i];
    }
    return false;
}

bool sameCall(const Event& e, const sim::HostCall& a, std::map<int, std::uint64_t>& addresses) {
    if (e.kind != Event::Kind::native) {
        // Waits and file events have no slots to compare, so the event is turned into a call and
        // matched by type, wait time and bytes.
        const sim::HostCall x = asHostCall(e);
        return a.type == x.type && a.waitTime == x.waitTime && a.bytes == x.bytes;
    }
    // The counts must agree before the loop below, which indexes the call's arguments by the
    // event's slots.
    if (a.type != sim::HostCall::Type::native || a.hash != e.hash ||
        a.args.size() != e.slots.size()) {
        return false;
    }
    for (std::size_t i = 0; i < e.slots.size(); ++i) {
        if (!sameSlot(e.slots[i], a, i, addresses)) {
            return false;
        }
    }
    return true;
}

std::string quotedOrNone(const std::optional<std::string>& bytes) {
    return bytes ? offhand::quoting::quotedText(*bytes) : "no file";
}

}  // namespace

// Foretells the ids and handles instead of creating anything: with nextPromptId at 5, the two
// prompts are 5 and 6. It must therefore run before the plug-in's start-up, which moves these
// counters on.
frame_model::StartWorld startWorldOf(const sim::GameWorld& world) {
    frame_model::StartWorld start;
    start.answers.hashOfName = sim::gameHash;
    start.promptIds[0] = world.nextPromptId;
    start.promptIds[1] = world.nextPromptId + 1;
    start.gameTexts[0] = sim::gameTextHandle(world.gameTexts.size());
    start.gameTexts[1] = sim::gameTextHandle(world.gameTexts.size() + 1);
    return start;
}

// Must run before the plug-in's frame, while the world still stands as the plug-in will find it.
// The two functions stored in the result hold `world` by reference and ask it when the model calls
// them, so the result must not outlive the world.
frame_model::FrameWorld frameWorldOf(sim::GameWorld& world, const frame_model::StartWorld& start) {
    frame_model::FrameWorld f;
    f.answers.hashOfName = [&world](std::string_view name) {
        return low(ask(world, natives::hashOfName, {1}, {std::string(name)})[0]);
    };
    f.ped = int32(ask(world, natives::playerPed));
    f.horse = int32(ask(world, natives::playerHorse, {0}));
    const sim::ResultSlots player = ask(world, natives::entityCoords, {low(f.ped), 1, 0});
    const sim::ResultSlots horse = ask(world, natives::entityCoords, {low(f.horse), 1, 0});
    for (int i = 0; i < 3; ++i) {
        f.playerPosition[i] = real(player[i]);
        f.horsePosition[i] = real(horse[i]);
    }
    // The distance is asked for, not worked out from the positions, so the model decides on the
    // double's own answer. The coordinates go in as their raw float bits.
    f.distance = real(ask(world, natives::distanceBetweenCoords,
                          {low(player[0]), low(player[1]), low(player[2]), low(horse[0]),
                           low(horse[1]), low(horse[2]), 0})[0]);
    f.promptGroup = int32(ask(world, natives::promptGroupOfEntity, {low(f.horse)}));
    f.wearingLeftHolster = low(ask(world, natives::isWearingCategory,
                                   {low(f.ped), sim::leftHolsterCategory()})[0]) != 0;
    f.refreshBlocked = low(ask(world, natives::variationRefreshBlocked)[0]) != 0;
    f.componentCount = int32(ask(world, natives::componentCount, {low(f.ped)}));
    // The last two arguments of componentAtIndex are addresses, so both get a real one; what may
    // be left there is not read.
    std::uint64_t scratch = 0;
    const auto at = reinterpret_cast<std::uintptr_t>(&scratch);
    // A negative count, such as the -1 that the ride can force, runs no turns and leaves the list
    // empty.
    for (std::int32_t i = 0; i < f.componentCount; ++i) {
        f.components.push_back(
            low(ask(world, natives::componentAtIndex, {low(f.ped), low(i), 1, at, at})[0]));
    }
    f.dictionaryExists = [&world](std::string_view name) {
        return low(ask(world, natives::animDictExists, {1}, {std::string(name)})[0]) != 0;
    };
    // Index 0 is the remove prompt and index 1 the retrieve prompt. `start` must come from the
    // script's current run, since a restart makes new prompts with other ids.
    f.removeCompleted =
        low(ask(world, natives::promptHoldCompleted, {low(start.promptIds[0]), 0})[0]) != 0;
    f.retrieveCompleted =
        low(ask(world, natives::promptHoldCompleted, {low(start.promptIds[1]), 0})[0]) != 0;
    return f;
}

frame_model::StateFile stateFileOnDisk() {
    frame_model::StateFile file;
    std::error_code ec;
    file.folderExists = fs::is_directory(offhand::holsterStateFolder, ec);
    const fs::file_type type = fs::status(sim::statePath, ec).type();
    // Whatever is neither missing nor a folder counts as a regular file. status follows links, so
    // a link is judged by its target.
    file.entry = type == fs::file_type::not_found   ? frame_model::StateFile::Entry::none
                 : type == fs::file_type::directory ? frame_model::StateFile::Entry::folder
                                                    : frame_model::StateFile::Entry::regularFile;
    // access asks what this process may do, not what the mode bits say: for root, a read-only file
    // still counts as writable.
    file.readable = access(sim::statePath, R_OK) == 0;
    file.writable = access(sim::statePath, W_OK) == 0;
    file.bytes = sim::readStateFile().value_or("");
    return file;
}

std::string describe(const frame_model::StateFile& file) {
    using Entry = frame_model::StateFile::Entry;
    if (!file.folderExists) {
        return "no folder";
    }
    if (file.entry != Entry::regularFile) {
        return file.entry == Entry::none ? "no file" : "a folder in its place";
    }
    return quotedOrNone(file.bytes) + (file.readable ? "" : ", unreadable") +
           (file.writable ? "" : ", unwritable");
}

// Tags are bound to addresses afresh on each call, so a buffer has to stay the same within one
// frame but may move between frames.
std::optional<std::string> firstDifference(const std::vector<Event>& expected,
                                           const std::vector<sim::HostCall>& actual) {
    std::map<int, std::uint64_t> addresses;
    std::size_t at = 0;
    // Everything before `at` has matched. If one side is merely shorter, `at` stops at its length:
    // five expected against four matching calls gives 4.
    while (at < expected.size() && at < actual.size() &&
           sameCall(expected[at], actual[at], addresses)) {
        ++at;
    }
    if (at == expected.size() && at == actual.size()) {
        return std::nullopt;
    }
    constexpr std::size_t context = 3;
    // Compared before subtracting, as the unsigned difference would wrap: at 2 the context starts
    // from 0, at 10 from 7.
    const std::size_t from = at > context ? at - context : 0;
    std::string out = "first difference at position " + std::to_string(at) + " of the frame\n";
    for (std::size_t i = from; i < at; ++i) {
        out += "    " + std::to_string(i) + "  " + sim::formatCall(actual[i]) + "\n";
    }
    out += "  expected:\n";
    // Shows the differing call and up to three after it, cut at the list's end: at 10 of 12, only
    // 10 and 11.
    for (std::size_t i = at; i < std::min(expected.size(), at + context + 1); ++i) {
        out += "  - " + std::to_string(i) + "  " + sim::formatCall(asHostCall(expected[i])) + "\n";
    }
    out += "  actual:\n";
    for (std::size_t i = at; i < std::min(actual.size(), at + context + 1); ++i) {
        out += "  + " + std::to_string(i) + "  " + sim::formatCall(actual[i]) + "\n";
    }
    if (at == expected.size()) {
        out += "  (the model expects nothing more)\n";
    }
    if (at == actual.size()) {
        out += "  (the plug-in did nothing more)\n";
    }
    return out;
}

std::optional<std::string> fileDifference(const frame_model::StateFile& expected) {
    const std::optional<std::string> onDisk = sim::readStateFile();
    // `expected` is the file as the model left it after its frame. No folder, or no regular file,
    // becomes nullopt, which is unequal to an empty text: an empty file and a missing one differ.
    const std::optional<std::string> modelled =
        expected.folderExists && expected.entry == frame_model::StateFile::Entry::regularFile
            ? std::optional<std::string>(expected.bytes)
            : std::nullopt;
    if (onDisk == modelled) {
        return std::nullopt;
    }
    return "the state file holds " + quotedOrNone(onDisk) + ", the model has " +
           quotedOrNone(modelled);
}

}  // namespace soak
