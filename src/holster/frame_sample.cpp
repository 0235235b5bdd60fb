// Samples the player and the horse; no handle is tested, a missing horse included.
#include "src/holster/frame_sample.h"

#include "src/host/game_natives.h"

namespace offhand {

FrameSample sampleFrame() {
    FrameSample sample;
    sample.ped = playerPed();
    sample.horse = playerHorse(0);
    const Position player = entityCoords(sample.ped, 1, 0);
    const Position horse = entityCoords(sample.horse, 1, 0);
    sample.horseDistance =
        distanceBetweenCoords(player.x, player.y, player.z, horse.x, horse.y, horse.z, 0);
    sample.horsePromptGroup = promptGroupOfEntity(sample.horse);
    const Hash leftHolsters = hashOfName("holsters_left");
    sample.wearingLeftHolster = isWearingCategory(sample.ped, leftHolsters);
    sample.refreshBlocked = variationRefreshBlocked();
    return sample;
}

}  // namespace offhand
