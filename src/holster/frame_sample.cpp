// Samples the player and the horse; no handle is tested, a missing horse included.
#include "src/holster/frame_sample.h"

#include "src/holster/game_identifiers.h"
#include "src/host/game_natives.h"

namespace offhand {
namespace {

// playerHorse's argument: the player, 0 in single player.
constexpr std::int32_t playerAtTheControls = 0;
// Both positions are asked for with the same options (1, 0), so that the distance compares
// like with like.
constexpr std::int32_t coordsAlive = 1;
constexpr std::int32_t coordsReal = 0;
// distanceBetweenCoords' last argument, whether the height counts: 0.
constexpr std::int32_t ignoreHeight = 0;

}  // namespace

FrameSample sampleFrame() {
    FrameSample sample;
    sample.ped = playerPed();
    sample.horse = playerHorse(playerAtTheControls);
    const Position player = entityCoords(sample.ped, coordsAlive, coordsReal);
    const Position horse = entityCoords(sample.horse, coordsAlive, coordsReal);
    sample.horseDistance = distanceBetweenCoords(player.x, player.y, player.z, horse.x, horse.y,
                                                 horse.z, ignoreHeight);
    sample.horsePromptGroup = promptGroupOfEntity(sample.horse);
    const Hash leftHolsters = hashOfName(leftHolsterCategoryName);
    sample.wearingLeftHolster = isWearingCategory(sample.ped, leftHolsters);
    sample.refreshBlocked = variationRefreshBlocked();
    return sample;
}

}  // namespace offhand
