// The game double's record of the plug-in's loads and saves: each in its place among the host
// calls, with the bytes read or written, and nothing of what the test itself does to the file;
// and the run's own reads of the file.
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "sim/call_format.h"
#include "sim/state_file_watch.h"
#include "tests/support/scenario_fixture.h"
#include "tests/support/test_holster.h"

namespace {

using testing::ElementsAre;
using testing_support::ScenarioTest;

struct Neighbours {
    std::string before;
    std::string event;
    std::string after;
    friend bool operator==(const Neighbours&, const Neighbours&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Neighbours& n) {
        return out << n.before << " | " << n.event << " | " << n.after;
    }
};

// Each file event with the host calls on either side of it.
std::vector<Neighbours> fileEvents() {
    const auto& trace = sim::gameDouble().trace;
    std::vector<Neighbours> found;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const auto type = trace[i].type;
        if (type == sim::HostCall::Type::fileRead || type == sim::HostCall::Type::fileWrite) {
            found.push_back({i > 0 ? sim::formatCall(trace[i - 1]) : "", sim::formatCall(trace[i]),
                             i + 1 < trace.size() ? sim::formatCall(trace[i + 1]) : ""});
        }
    }
    return found;
}

class StateFileEvents : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        sim::gameDouble().fileEvents = true;
    }
};

TEST_F(StateFileEvents, EachLoadAndSaveInItsPlaceWithItsBytes) {
    sim::writeStateFile("2779093147 1 1");
    world().wear(testing_support::testHolster, sim::leftHolsterCategory());
    load();
    walkTo(11.0f);
    world().holdSprint(true);
    frames(4);  // the hold completes in the third frame, the remove runs in the fourth
    world().holdSprint(false);
    frames(1);
    world().holdSprint(true);
    frames(5);  // the retrieve, and the frame after it

    EXPECT_THAT(
        fileEvents(),
        ElementsAre(
            Neighbours{"scriptRegister(0x7FF640000000)", "load \"2779093147 1 1\"",
                       "promptRegisterBegin()"},
            Neighbours{"updatePedVariation(257, 0, 1, 1, 1, 0)", "save \"2779093147 0 1\"",
                       "finishOutfitChange(257)"},
            Neighbours{"variationRefreshBlocked()", "save \"2779093147 0 0\"",
                       "promptSetEnabled(1001, false)"},
            Neighbours{"promptHoldCompleted(1002, 0)", "load \"2779093147 0 0\"",
                       "animDictExists(\"mech_inventory@equip@fallback@base@unarmed@lhip\")"},
            Neighbours{"updatePedVariation(257, 0, 1, 1, 1, 0)", "save \"2779093147 1 0\"",
                       "finishOutfitChange(257)"},
            Neighbours{"variationRefreshBlocked()", "save \"2779093147 1 1\"",
                       "componentCount(257)"}));
}

TEST_F(StateFileEvents, WhatTheTestDoesIsNotThePlugInsAndAFailedOpenIsNoEvent) {
    std::filesystem::remove(offhand::holsterStateFolder);
    load();
    frames(1);  // nothing to load and, removed at start, nothing to write
    std::filesystem::create_directory(offhand::holsterStateFolder);
    sim::writeStateFile("");
    frames(1);
    sim::writeStateFile("0 1 1");
    EXPECT_EQ(sim::readStateFile(), "0 1 1");
    frames(1);
    EXPECT_THAT(fileEvents(), ElementsAre());
    ASSERT_TRUE(sim::stateFileEventsVisible());
}

// A run reads the state file between frames: nothing where no regular file has its name; where
// one is there that cannot be read (a link to this process's memory, whose first page is not
// mapped: no read of it succeeds, not even root's), the run fails with the reason, and only the
// plug-in's look at the file takes it as none.
TEST(GameFolderReads, NoFileIsNothingAndAFileThatCannotBeReadFailsTheRun) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::function<void()> setUp;
        std::optional<std::string> bytes;
        const char* thrown;
    } cases[] = {
        {"a file", [] { sim::writeStateFile("0 1 1"); }, "0 1 1", nullptr},
        {"no file", [] {}, std::nullopt, nullptr},
        {"a folder", [] { fs::create_directory(sim::statePath); }, std::nullopt, nullptr},
        {"a pipe", [] { ASSERT_EQ(mkfifo(sim::statePath, 0600), 0); }, std::nullopt, nullptr},
        {"a file that cannot be read", [] { fs::create_symlink("/proc/self/mem", sim::statePath); },
         std::nullopt,
         "the game folder's Tandrel/donotedit.dat could not be read: Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sim::GameFolder folder;
        c.setUp();
        EXPECT_EQ(sim::readStateFile(), c.bytes);
        if (c.thrown == nullptr) {
            EXPECT_EQ(sim::readStateFileChecked(), c.bytes);
            continue;
        }
        try {
            sim::readStateFileChecked();
            ADD_FAILURE() << "read without a failure";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.thrown);
        }
    }
}

}  // namespace
