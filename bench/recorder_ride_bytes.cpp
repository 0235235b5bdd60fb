// recorder_ride_bytes: how fast the recording grows in the game, measured. The plug-in with its
// recorder rides in the game double at the map's scale (coordinates in the thousands, ground
// that rises and falls, a heading that drifts), standing, walking and riding, with the horse
// standing or moving, at 60 and 144 frames a second, whose steps per frame differ. Prints the
// bytes per frame and the minutes of each ride that the recording's size limit holds.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_names.h"
#include "sim/plugin_loader.h"
#include "src/recorder/recording_format.h"

namespace {

namespace fs = std::filesystem;

// Metres per second of the player and of the horse, and whether the player sits on the horse.
struct Ride {
    const char* name;
    double playerSpeed;
    double horseSpeed;
    bool riding;
};

constexpr Ride rides[] = {
    {"standing, the horse standing", 0.0, 0.0, false},
    {"standing, the horse walking", 0.0, 1.4, false},
    {"walking, the horse standing", 1.5, 0.0, false},
    {"walking beside the walking horse", 1.5, 1.5, false},
    {"riding at a canter", 0.0, 7.0, true},
    {"riding at a gallop", 0.0, 12.0, true},
};

constexpr double seconds = 120.0;
constexpr double settle = 2.0;  // not counted: the first frames are written in full

// Near Saint Denis, on the map's own scale.
constexpr double startX = 2534.6181;
constexpr double startY = -1287.4093;

double ground(double x, double y) {
    return 43.2 + 3.5 * std::sin(x / 37.0) + 2.25 * std::cos(y / 53.0);
}

struct Walker {
    double x;
    double y;
    double heading;

    void step(double metres, double turn) {
        heading += turn;
        x += metres * std::cos(heading);
        y += metres * std::sin(heading);
    }
    sim::Vec3 at(double height) const {
        return {static_cast<float>(x), static_cast<float>(y),
                static_cast<float>(ground(x, y) + height)};
    }
};

// The recording's bytes per frame over the ride, the first `settle` seconds left out.
double bytesPerFrame(const Ride& ride, int fps) {
    sim::GameFolder folder;
    sim::resetGameDouble();
    sim::GameDouble& game = sim::gameDouble();
    game.recording = false;
    sim::GameWorld& world = game.world;
    world.wear("clothing_sp_offhand_000");
    Walker player{startX, startY, 0.3};
    Walker horse{startX + 6.0, startY - 3.5, 1.9};
    const HINSTANCE module = sim::loadPlugin();
    const long long frames = static_cast<long long>(seconds * fps);
    const long long settled = static_cast<long long>(settle * fps);
    std::uintmax_t before = 0;
    const double dt = 1.0 / fps;
    for (long long frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) * dt;
        const double turn = 0.15 * std::sin(t / 7.0) * dt;  // radians: a road's gentle bends
        horse.step(ride.horseSpeed * dt, ride.riding ? turn : 0.6 * dt);
        if (ride.riding) {
            player = horse;
        } else {
            player.step(ride.playerSpeed * dt, turn);
        }
        world.horsePosition = horse.at(0.0);
        world.playerPosition = player.at(ride.riding ? 1.05 : 0.0);
        sim::runFrames(1);
        if (frame + 1 == settled) {
            before = fs::file_size(offhand::recording::recordingPath);
        }
    }
    sim::unloadPlugin(module);
    const std::uintmax_t after = fs::file_size(offhand::recording::recordingPath);
    sim::resetGameDouble();
    return static_cast<double>(after - before) / static_cast<double>(frames - settled);
}

}  // namespace

int main() {
    constexpr double cap = static_cast<double>(offhand::recording::sizeLimit);
    std::printf(
        "The recorder's bytes per frame at the map's scale (coordinates in the thousands), "
        "%.0f s of each ride\nafter its first %.0f; minutes: how long the size limit "
        "(%.0f MiB) holds such a ride\n",
        seconds, settle, cap / (1024.0 * 1024.0));
    std::printf("%-34s %4s %12s %12s %8s\n", "ride", "fps", "bytes/frame", "KiB/minute", "minutes");
    for (const Ride& ride : rides) {
        for (const int fps : {60, 144}) {
            const double perFrame = bytesPerFrame(ride, fps);
            const double perMinute = perFrame * fps * 60.0;
            if (perFrame < 0.05) {
                std::printf("%-34s %4d %12.2f %12.2f %8s\n", ride.name, fps, perFrame,
                            perMinute / 1024.0, "-");
            } else {
                std::printf("%-34s %4d %12.1f %12.1f %8.0f\n", ride.name, fps, perFrame,
                            perMinute / 1024.0, cap / perMinute);
            }
        }
    }
    return 0;
}
