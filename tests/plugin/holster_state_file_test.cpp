// The state file on a real file system: what a load leaves where it cannot read, and the exact
// bytes of a save. What a save does in each situation of the file system is in
// state_file_situations_test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "sim/game_folder.h"
#include "src/persistence/holster_state_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using offhand::Hash;
using offhand::HolsterState;
using offhand::loadHolsterState;
using offhand::saveHolsterState;
using sim::readStateFile;
using sim::writeStateFile;
namespace fs = std::filesystem;

const HolsterState unreadable{Hash{0}, true, true};

// The field rules, content by content, are pinned with the frame model's in
// tests/plugin_and_model/ from the start-up's values; here, from values that no content gives:
// content that breaks a rule replaces each of them, the component too, even where its first
// field was read.
TEST(HolsterStateLoad, UnreadableContentReplacesEveryValue) {
    for (const char* content : {"abc", "123 1", "123 1 2"}) {
        sim::GameFolder folder;
        writeStateFile(content);
        HolsterState state{Hash{77}, false, true};
        loadHolsterState(state);
        EXPECT_EQ(state, unreadable) << "content \"" << content << '"';
    }
}

TEST(HolsterStateLoad, LeavesTheValuesWhenTheFileCannotBeOpened) {
    const HolsterState before{Hash{42}, false, true};
    {
        sim::GameFolder folder(false);  // no "Tandrel"
        HolsterState state = before;
        loadHolsterState(state);
        EXPECT_EQ(state, before);
    }
    {
        sim::GameFolder folder;  // "Tandrel" without the file
        HolsterState state = before;
        loadHolsterState(state);
        EXPECT_EQ(state, before);
    }
    {
        sim::GameFolder folder;  // a folder in the file's place, which Windows does not open
        fs::create_directory(sim::statePath);
        HolsterState state = before;
        EXPECT_EQ(offhand::readHolsterStateIfReadable(state), offhand::StateFileRead::notOpened);
        loadHolsterState(state);
        EXPECT_EQ(state, before);
    }
}

#if !defined(_WIN32)
// A pipe in the file's place, which nothing may ever write to, is no state file and is never
// waited on, at the start nor at the retrieve's read. Each read is given 10 s; one still waiting
// then is let go by a writer, and fails the test.
TEST(HolsterStateLoad, APipeInTheFilesPlaceIsNeverWaitedOn) {
    const HolsterState before{Hash{42}, false, true};
    const std::pair<const char*, std::function<void(HolsterState&)>> reads[] = {
        {"the start's load", [](HolsterState& state) { loadHolsterState(state); }},
        {"the retrieve's read",
         [](HolsterState& state) {
             EXPECT_EQ(offhand::readHolsterStateIfReadable(state),
                       offhand::StateFileRead::notOpened);
         }},
    };
    for (const auto& entry : reads) {
        SCOPED_TRACE(entry.first);
        const auto& read = entry.second;
        sim::GameFolder folder;
        ASSERT_EQ(::mkfifo(sim::statePath, 0644), 0);
        HolsterState state = before;
        auto done = std::async(std::launch::async, [&] { read(state); });
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the read waits on the pipe";
            const int writer = ::open(sim::statePath, O_WRONLY | O_NONBLOCK);
            ::close(writer);  // the read's open goes on, and it reads the end at once
            done.wait();
        }
        EXPECT_EQ(state, before);
    }
}
#endif

TEST(HolsterStateLoad, NeverReadsALeftOverTemporaryFile) {
    sim::GameFolder folder;
    std::ofstream(offhand::holsterStateTempPath) << "5 1 1";
    HolsterState state{Hash{42}, false, false};
    loadHolsterState(state);
    EXPECT_EQ(state, (HolsterState{Hash{42}, false, false}));

    writeStateFile("9 0 0");
    loadHolsterState(state);
    EXPECT_EQ(state, (HolsterState{Hash{9}, false, false}));
}

TEST(HolsterStateSave, RoundTripsEveryComponentAndFlagPair) {
    sim::GameFolder folder;
    for (std::uint32_t component : {0u, 1u, 2147483647u, 2147483648u, 4294967295u}) {
        for (bool worn : {false, true}) {
            for (bool previous : {false, true}) {
                saveHolsterState(Hash{component}, worn, previous);
                HolsterState state{Hash{12345}, !worn, !previous};
                loadHolsterState(state);
                EXPECT_EQ(state, (HolsterState{Hash{component}, worn, previous}))
                    << component << ' ' << worn << ' ' << previous;
            }
        }
    }
}

TEST(HolsterStateSave, WritesExactlyTheThreeFieldsWithoutALineBreak) {
    const std::pair<HolsterState, const char*> cases[] = {
        {{Hash{0}, false, false}, "0 0 0"},
        {{Hash{2779093147}, true, true}, "2779093147 1 1"},
        {{Hash{2779093147}, false, true}, "2779093147 0 1"},
        {{Hash{4294967295}, true, false}, "4294967295 1 0"},
        {{Hash{10}, false, false}, "10 0 0"},
    };
    sim::GameFolder folder;
    for (const auto& [state, bytes] : cases) {
        saveHolsterState(state.holsterComponent, state.offHandWorn, state.previousWorn);
        EXPECT_EQ(readStateFile(), bytes);
    }
    EXPECT_FALSE(fs::exists(offhand::holsterStateTempPath));
}

TEST(HolsterStateSave, ReplacesALongerOldContentCompletely) {
    sim::GameFolder folder;
    writeStateFile("4294967295 1 1\nnotes a player left here");
    saveHolsterState(Hash{0}, false, false);
    EXPECT_EQ(readStateFile(), "0 0 0");
    EXPECT_EQ(fs::file_size(sim::statePath), 5u);
}

#if defined(_WIN32)

// Another program holds the file open without sharing: both operations go on quietly.
TEST(HolsterStateFile, LeavesAFileHeldOpenWithoutSharingAlone) {
    sim::GameFolder folder;
    writeStateFile("2779093147 1 1");
    HANDLE held = CreateFileA(sim::statePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    saveHolsterState(Hash{5}, false, false);
    HolsterState state{Hash{42}, false, false};
    loadHolsterState(state);
    EXPECT_EQ(state, (HolsterState{Hash{42}, false, false})) << "cannot be opened: unchanged";
    CloseHandle(held);
    EXPECT_EQ(readStateFile(), "2779093147 1 1");
    EXPECT_FALSE(fs::exists(offhand::holsterStateTempPath));
}

#endif

}  // namespace
