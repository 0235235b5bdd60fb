// The soak's random ride, one frame's worth of changes at a time, in a fixed order of draws so
// that a seed gives the same ride every time.
#include "tools/soak/random_ride.h"

#include <bit>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "sim/game_names.h"
#include "src/holster/holster_controller.h"
#include "src/host/native_catalogue.h"

namespace soak {
namespace {

namespace fs = std::filesystem;
using sim::statePath;

// Everything the game may put on the player: every off-hand holster it knows, one of the category
// that is none of them, and things of other categories.
std::vector<sim::OutfitItem> wardrobe() {
    std::vector<sim::OutfitItem> items;
    items.reserve(std::size(sim::offHandHolsterNames) + std::size(sim::offHandHolsterHashes) + 3);
    for (std::string_view name : sim::offHandHolsterNames) {
        items.push_back({sim::gameHash(name), sim::leftHolsterCategory()});
    }
    for (std::uint32_t hash : sim::offHandHolsterHashes) {
        items.push_back({hash, sim::leftHolsterCategory()});
    }
    items.push_back({0x359EFAD2, sim::leftHolsterCategory()});  // between two members
    items.push_back({0x11111111, 0x22222222});
    items.push_back({0x33333333, 0x44444444});
    return items;
}

// Each change does what it can: what the file system refuses is left as it is.
std::error_code ignored;

void removeTheFile() {
    fs::remove_all(statePath, ignored);
}

// A file put in the state file's place; with the state folder removed there is nowhere to put
// it, and the change leaves the game folder as it is.
void putTheFile(std::string_view bytes) {
    removeTheFile();
    if (fs::is_directory(offhand::holsterStateFolder, ignored)) {
        sim::writeStateFile(bytes);
    }
}

const FileSystemChange changes[] = {
    {"the state file deleted", removeTheFile, true},
    {"the state file corrupted", [] { putTheFile("corrupted by hand"); }, true},
    {"the state file made read-only",
     [] { fs::permissions(statePath, fs::perms::owner_read | fs::perms::group_read, ignored); },
     true},
    {"the state folder removed", [] { fs::remove_all(offhand::holsterStateFolder, ignored); },
     false},
    {"a folder in the state file's place",
     [] {
         removeTheFile();
         fs::create_directories(statePath, ignored);
     },
     true},
    {"another component, removed", [] { putTheFile("1234 0 0"); }, true},
    {"a worn holster not yet synchronised, with a line break",
     [] { putTheFile("3000000000 1 0\n"); }, true},
    {"the state folder back and the state file writable again",
     [] {
         fs::create_directories(offhand::holsterStateFolder, ignored);
         fs::permissions(statePath, fs::perms::owner_read | fs::perms::owner_write, ignored);
     },
     true},
};

// Where the player walks to: beside the horse (10 0 0), about the plug-in's reach, and away.
constexpr float reachOfHorse = 10.0f + offhand::horseReach;
const sim::Vec3 places[] = {{11.0f, 0.0f, 0.0f},        {reachOfHorse - 0.1f, 0.0f, 0.0f},
                            {reachOfHorse, 0.0f, 0.0f}, {reachOfHorse + 0.1f, 0.0f, 0.0f},
                            {40.0f, 5.0f, 0.0f},        {0.0f, 0.0f, 0.0f},
                            {1.0f, 2.0f, 0.0f}};

}  // namespace

RandomRide::RandomRide(std::uint64_t seed, sim::GameWorld& world, RideRates rates, bool keepTandrel)
    : random_(seed),
      world_(world),
      rates_(rates),
      wardrobe_(wardrobe()),
      dictionaries_(world.animDictionaries),
      target_(places[0]) {
    for (const FileSystemChange& change : changes) {
        if (change.keepsTandrel || !keepTandrel) {
            changes_.push_back(&change);
        }
    }
}

bool RandomRide::chance(double p) {
    return std::uniform_real_distribution<>(0, 1)(random_) < p;
}

std::size_t RandomRide::pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
}

RideStep RandomRide::next() {
    RideStep step;
    sim::GameWorld& world = world_;
    world.forceResult = nullptr;
    if (chance(rates_.newTarget)) {
        target_ = places[pick(std::size(places))];
    }
    sim::Vec3& p = world.playerPosition;
    if (chance(rates_.jumpToTarget)) {
        p = target_;  // exactly there
    } else {
        p.x += (target_.x - p.x) * 0.2f;
        p.y += (target_.y - p.y) * 0.2f;
    }
    if (chance(rates_.sprintToggled)) {
        world.holdSprint(world.heldControl == 0);
    }
    if (chance(rates_.somethingPutOn)) {
        const sim::OutfitItem& item = wardrobe_[pick(wardrobe_.size())];
        world.wear(item.component, item.category);
    }
    if (chance(rates_.horseToggled)) {
        world.horse = world.horse == 0 ? 514 : 0;
    }
    if (chance(rates_.horseGroupFlipped)) {
        // The game's ids are any 32-bit value: a negative group must reach it zero-extended.
        world.horseGroup = world.horseGroup > 0 ? -0x0303 : 0x0303;
    }
    if (chance(rates_.refreshToggled)) {
        world.refreshBlocked = !world.refreshBlocked;
    }
    if (chance(rates_.dictionariesToggled)) {
        world.animDictionaries =
            world.animDictionaries.empty() ? dictionaries_ : std::set<std::string>{};
    }
    // Answers the world would not give of itself, for one frame.
    if (chance(rates_.forcedAnswer)) {
        step.forcedAnswer = true;
        const std::uint64_t forced[] = {offhand::natives::componentCount.hash,
                                        offhand::natives::distanceBetweenCoords.hash,
                                        offhand::natives::promptHoldCompleted.hash};
        const std::uint64_t which = forced[pick(std::size(forced))];
        const std::uint32_t value =
            which == forced[0] ? static_cast<std::uint32_t>(chance(0.5) ? -1 : INT32_MIN)
            : which == forced[1]
                ? std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN())
                : 1u;  // both prompts complete at once
        world.forceResult = [which, value](const sim::HostCall& call) {
            return call.hash == which ? std::optional<sim::ResultSlots>({value, 0, 0})
                                      : std::nullopt;
        };
    }
    // The file system under the plug-in's feet, and now and then a reload of scripts.
    if (chance(rates_.fileSystemChange)) {
        step.fileSystemChange = changes_[pick(changes_.size())];
        step.fileSystemChange->make();
    }
    step.restart = chance(rates_.restart);
    return step;
}

}  // namespace soak
