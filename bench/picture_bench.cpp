// The picture of the longest ride, changing in every frame: how large it is and how long it
// takes to gather the frames and to draw them, against the goal of about 1 MB in about a
// second for 10 000 000 frames.
// usage: picture_bench [FRAMES] [FILE.svg]  (10000000; the picture is kept when FILE is given)
// Copyright (c) OffHandHolster contributors. MIT licence.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/offhand-sim/picture.h"

int main(int argc, char** argv) {
    const long long frames = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();

    offhand_sim::Picture picture;
    picture.heading(
        "Scenario every-frame.txt: state file \"899611344 1 1\", a horse, wearing "
        "clothing_sp_offhand_000");
    const std::string remove = "Remove Off-Hand";
    const std::string retrieve = "Retrieve Off-Hand";
    const std::optional<std::string> loaded = std::string("899611344 1 1");
    const std::string note = "the game puts on clothing_sp_offhand_000";
    offhand_sim::FrameSeen seen;
    for (long long frame = 1; frame <= frames; ++frame) {
        // Every lane changes in every frame: across the reach and back, each prompt shown and
        // hidden, sprint, the holster, the strip and the unlock on and off, and in each frame a
        // completion, a load, a save, something the game did and a scenario line.
        const bool odd = frame % 2 == 1;
        seen.clear();
        seen.distance = odd ? 2.5f : 3.5f + static_cast<float>(frame % 1000);
        seen.inReach = odd;
        seen.sprintHeld = odd;
        seen.wearsLeftHolster = !odd;
        seen.stripped = odd;
        seen.dualWield = odd ? 1 : 0;
        seen.promptText = {&remove, &retrieve};
        seen.promptShown = {odd, !odd};
        seen.completed.push_back(odd ? remove : retrieve);
        seen.loads.push_back(&loaded);
        seen.saves.push_back(odd ? "899611344 0 1" : "899611344 1 1");
        seen.notes.push_back(note);
        picture.step("line " + std::to_string(frame % 7 + 6) + ": walk-to 14 0 0 1");
        picture.frame(seen);
    }
    picture.ending("End after " + std::to_string(frames) + " frames");
    const auto gathered = Clock::now();
    const std::string svg = picture.svg();
    const auto drawn = Clock::now();

    const auto seconds = [](auto from, auto to) {
        return std::chrono::duration<double>(to - from).count();
    };
    std::printf(
        "picture of %lld frames, each changing every lane: %zu bytes; gathered in %.2f s, "
        "drawn in %.3f s, %.2f s in all\n",
        frames, svg.size(), seconds(started, gathered), seconds(gathered, drawn),
        seconds(started, drawn));
    if (argc > 2) {
        std::ofstream(argv[2], std::ios::binary) << svg;
    }
    return 0;
}
