// The game's threads and the loaded plug-in: Windows finds no TLS directory in the DLL as it
// lies in memory, so nothing of the plug-in's runs when a thread starts or ends, and threads
// that start and end before and while its script runs make no host call and change nothing
// that the script sees.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_hash.h"
#include "sim/plugin_loader.h"
#include "tests/support/test_holster.h"
#include "tests/support/trace_view.h"
#include "tests/support/within_reach.h"

namespace {

// A data directory entry of a module, read from its headers as Windows mapped them.
IMAGE_DATA_DIRECTORY directoryOf(HMODULE module, int entry) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    return nt->OptionalHeader.DataDirectory[entry];
}

TEST(GameThreads, TheLoadedDllHasNoTlsDirectory) {
    sim::GameFolder folder;
    sim::resetGameDouble();
    // The test program's own runtime brings one, so a reading that finds none means something.
    ASSERT_NE(directoryOf(GetModuleHandleW(nullptr), IMAGE_DIRECTORY_ENTRY_TLS).Size, 0u);

    const HINSTANCE module = sim::loadPlugin();
    const IMAGE_DATA_DIRECTORY tls = directoryOf(module, IMAGE_DIRECTORY_ENTRY_TLS);
    EXPECT_EQ(tls.VirtualAddress, 0u);
    EXPECT_EQ(tls.Size, 0u);
    sim::unloadPlugin(module);
    sim::resetGameDouble();
}

LONG threadsRun = 0;

DWORD WINAPI threadBody(void*) {
    InterlockedIncrement(&threadsRun);
    return 0;
}

// Starts threads side by side and waits until all have ended; gives how many host operations
// were called meanwhile (the script is held up here, so any would come from those threads).
long long startAndEndThreads(int count) {
    const long long before = sim::gameDouble().hostOperations;
    std::vector<HANDLE> threads;
    threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        threads.push_back(CreateThread(nullptr, 0, threadBody, nullptr, 0, nullptr));
    }
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    for (HANDLE thread : threads) {
        CloseHandle(thread);
    }
    return sim::gameDouble().hostOperations - before;
}

struct Ride {
    std::vector<std::string> trace;
    std::vector<std::optional<std::string>> stateFiles;  // after each hold and let-go
    long long hostOperationsFromThreads = 0;
};

// Remove and retrieve at the horse, with threads started and ended before the script first
// runs and at every host call of the script, or with none.
Ride ride(bool withThreads) {
    sim::GameFolder folder;
    sim::resetGameDouble();
    sim::GameWorld& world = sim::gameDouble().world;
    world.holdFramesToComplete = 3;
    world.horsePosition = {10.0f, 0.0f, 0.0f};
    world.playerPosition = {20.0f, 0.0f, 0.0f};
    world.wear(testing_support::testHolster, sim::leftHolsterCategory());
    world.unlocks[sim::gameHash("SP_WEAPON_DUALWIELD")] = true;
    sim::writeStateFile("2779093147 1 1");

    Ride result;
    const HINSTANCE module = sim::loadPlugin();
    if (withThreads) {
        result.hostOperationsFromThreads += startAndEndThreads(8);
        sim::gameDouble().observer = [&result](const sim::HostCall&) {
            result.hostOperationsFromThreads += startAndEndThreads(2);
        };
    }
    sim::runFrames(2);
    world.playerPosition = {testing_support::withinReachOf(world.horsePosition.x), 0.0f, 0.0f};
    for (bool hold : {true, false, true, false}) {
        world.holdSprint(hold);
        sim::runFrames(5);
        result.stateFiles.push_back(sim::readStateFile());
    }
    sim::gameDouble().observer = nullptr;
    sim::unloadPlugin(module);
    result.trace = testing_support::traceText();
    sim::resetGameDouble();
    return result;
}

TEST(GameThreads, StartAndEndWithoutTheScriptNoticing) {
    const Ride quiet = ride(false);
    ASSERT_EQ(quiet.stateFiles,
              (std::vector<std::optional<std::string>>{"2779093147 0 0", "2779093147 0 0",
                                                       "2779093147 1 1", "2779093147 1 1"}))
        << "the ride removes and retrieves the holster";

    threadsRun = 0;
    const Ride busy = ride(true);
    // Eight before the script first runs, two at each of its host calls.
    EXPECT_EQ(threadsRun, static_cast<LONG>(8 + 2 * (quiet.trace.size() - 2)));
    EXPECT_EQ(busy.hostOperationsFromThreads, 0);
    EXPECT_EQ(busy.trace, quiet.trace);
    EXPECT_EQ(busy.stateFiles, quiet.stateFiles);
}

}  // namespace
