// A fresh game folder and game double per scenario, with the plug-in loaded as Windows would
// load it: linked in, or the real DLL under wine.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "sim/plugin_loader.h"
#include "tests/support/within_reach.h"

namespace testing_support {

class ScenarioTest : public testing::Test {
  protected:
    void SetUp() override {
        sim::resetGameDouble();
        world().holdFramesToComplete = 3;
        world().player = 257;
        world().horse = 514;
        world().horseGroup = 771;
        world().horsePosition = {10.0f, 0.0f, 0.0f};
        world().playerPosition = {20.0f, 0.0f, 0.0f};
    }
    void TearDown() override {
        if (module_ != nullptr) {
            sim::unloadPlugin(module_);
        }
        sim::resetGameDouble();
    }

    sim::GameWorld& world() { return sim::gameDouble().world; }
    HINSTANCE load() { return module_ = sim::loadPlugin(); }
    void unload() {
        sim::unloadPlugin(module_);
        module_ = nullptr;
    }
    // Runs frames and gives the state file's bytes after them.
    std::optional<std::string> frames(int count = 1) {
        EXPECT_EQ(sim::runFrames(count), count);
        return sim::readStateFile();
    }
    void walkTo(float x) { world().playerPosition = {x, 0.0f, 0.0f}; }
    void walkWithinReach() { walkTo(withinReachOf(world().horsePosition.x)); }

    sim::GameFolder folder;

  private:
    HINSTANCE module_ = nullptr;
};

}  // namespace testing_support
