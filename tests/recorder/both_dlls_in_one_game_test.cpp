// The real OffHandHolster.asi and the real OffHandHolster-recorder.asi in one game folder under
// wine, loaded in either order, as a player who copied the recorder in without moving the plain
// DLL out has them. The host runs both scripts. On a ride with a remove, a retrieve, a restart
// of the scripts and a remove again, the game sees what it sees with the plain DLL alone: the
// same calls, one pair of prompts, each hold acting once, the same state file after every
// frame. The recorder's script only waits, and its recording is its header and one line why.
// Two copies of the recorder (Windows' "keep both files" names the second
// "OffHandHolster-recorder (2).asi") make one recording between them: the copy whose script
// starts second only waits, and the game and the recording are those of one recorder alone.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/game_double.h"
#include "sim/game_folder.h"
#include "sim/game_names.h"
#include "sim/plugin_loader.h"
#include "sim/state_file_watch.h"
#include "src/holster/holster_prompts.h"
#include "src/recorder/recording_format.h"
#include "tests/recorder/recording_frames.h"
#include "tests/support/test_holster.h"
#include "tools/record/plugin_choice.h"

namespace {

using namespace recorder_tests;
using offhand_record::plainFile;
using offhand_record::recorderFile;
using sim::HostCall;

constexpr const char* standAsideLine = "stopped PLAIN-LOADED";
// A copy of OffHandHolster-recorder.asi beside it (tests/recorder/CMakeLists.txt).
constexpr const char* recorderCopyFile = "OffHandHolster-recorder (2).asi";

// Loaded for a scope: a failure in the middle of a ride must not leave a DLL behind, which the
// next ride's load would find loaded and not start again.
class LoadedDll {
  public:
    explicit LoadedDll(const char* file) : file_(file) {
        offhand_record::choosePlugin(file);
        module_ = sim::loadPlugin();
        offhand_record::choosePlugin(recorderFile);
    }
    ~LoadedDll() { unload(); }
    LoadedDll(const LoadedDll&) = delete;
    LoadedDll& operator=(const LoadedDll&) = delete;
    void unload() {
        if (module_ != nullptr) {
            sim::unloadPlugin(module_);
            module_ = nullptr;
        }
    }
    HINSTANCE module() const { return module_; }
    const std::string& file() const { return file_; }

  private:
    std::string file_;
    HINSTANCE module_ = nullptr;
};

struct Ride {
    // The plain DLL's doings, or the recorder's where it rode alone: each frame's calls, loads
    // and saves (as traceFrames gives them), the prompts shown after it and the state file.
    std::vector<Frame> frames;
    // The other DLL's host calls, in order: "register", "wait N", "unregister" or what else.
    std::vector<std::string> otherCalls;
    std::vector<std::string> prompts;  // every prompt the game was given: its text
    std::vector<std::string> changes;  // what the plug-in changed in the world
    std::string recording;             // Tandrel/offhand-recording.txt; "(none)" where none
    int framesRun = 0;
    int framesBeforeRestart = 0;
};

std::vector<HostCall> callsOf(HINSTANCE module) {
    std::vector<HostCall> calls;
    for (const HostCall& call : sim::gameDouble().trace) {
        if (call.script == module || call.module == module) {
            calls.push_back(call);
        }
    }
    return calls;
}

std::string described(const HostCall& call) {
    switch (call.type) {
        case HostCall::Type::scriptRegister:
            return "register";
        case HostCall::Type::scriptUnregister:
            return "unregister";
        case HostCall::Type::scriptWait:
            return "wait " + std::to_string(call.waitTime);
        case HostCall::Type::native:
            return "native " + std::to_string(call.hash);
        case HostCall::Type::fileRead:
            return "load " + call.bytes;
        case HostCall::Type::fileWrite:
            return "save " + call.bytes;
    }
    return "?";
}

std::string shownPrompts() {
    std::string shown = "prompts shown:";
    for (const sim::GamePrompt& prompt : sim::gameDouble().world.prompts) {
        if (prompt.shown()) {
            shown += " \"" + prompt.text + "\"";
        }
    }
    return shown;
}

// Started from "2779093147 1 1" with the holster worn, far from the horse: to the horse and a
// remove, away and back and a retrieve, a restart of every script and a remove again. `dlls`
// load in their order; the one whose file is `watched` gives the frames.
Ride ride(const std::vector<const char*>& dlls, const char* watched) {
    Ride result;
    sim::GameFolder folder;
    sim::resetGameDouble();
    sim::GameDouble& game = sim::gameDouble();
    game.fileEvents = true;  // saves at least; loads where the file system shows reads
    sim::GameWorld& world = game.world;
    world.holdFramesToComplete = 3;
    world.player = 257;
    world.horse = 514;
    world.horseGroup = 771;
    world.horsePosition = {10.0f, 0.0f, 0.0f};
    world.playerPosition = {20.0f, 0.0f, 0.0f};
    world.wear(testing_support::testHolster, sim::leftHolsterCategory());
    sim::writeStateFile("2779093147 1 1");
    sim::skipStateFileEvents();

    std::vector<std::unique_ptr<LoadedDll>> loaded;
    loaded.reserve(std::size(dlls));
    for (const char* file : dlls) {
        loaded.push_back(std::make_unique<LoadedDll>(file));
    }
    std::vector<std::string> after;  // each frame's prompts and state file
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            result.framesRun += sim::runFrames(1);
            after.push_back(shownPrompts());
            after.push_back("state file: " + sim::readStateFile().value_or("(none)"));
            sim::skipStateFileEvents();  // the test's own look is no load of the plug-in's
        }
    };
    const auto holdAtTheHorse = [&] {
        world.holdSprint(true);
        frames(6);
        world.holdSprint(false);
        frames(2);
    };
    frames(2);
    world.playerPosition = {11.0f, 0.5f, 0.0f};
    frames(1);
    holdAtTheHorse();
    for (int i = 0; i < 10; ++i) {
        world.playerPosition = {11.0f + 1.0f * static_cast<float>(i), 0.5f, 0.0f};
        frames(1);
    }
    world.playerPosition = {11.5f, 0.0f, 0.0f};
    frames(2);
    holdAtTheHorse();
    result.framesBeforeRestart = result.framesRun;
    sim::restartScript();
    frames(2);
    holdAtTheHorse();

    HINSTANCE watchedModule = nullptr;
    HINSTANCE otherModule = nullptr;
    for (const auto& dll : loaded) {
        (dll->file() == watched ? watchedModule : otherModule) = dll->module();
    }
    for (auto& dll : loaded) {
        dll->unload();
    }
    result.frames = traceFrames(callsOf(watchedModule));
    for (std::size_t i = 0; i < result.frames.size() && 2 * i + 1 < after.size(); ++i) {
        result.frames[i].push_back(after[2 * i]);
        result.frames[i].push_back(after[2 * i + 1]);
    }
    if (result.frames.size() != static_cast<std::size_t>(result.framesRun)) {
        result.frames.push_back({"frames in the trace: " + std::to_string(result.frames.size())});
    }
    if (otherModule != nullptr) {
        for (const HostCall& call : callsOf(otherModule)) {
            result.otherCalls.push_back(described(call));
        }
    }
    for (const sim::GamePrompt& prompt : world.prompts) {
        result.prompts.push_back(prompt.text);
    }
    result.changes = world.changes;
    result.recording = readRecording().value_or("(none)");
    sim::resetGameDouble();
    return result;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The rides of the plain DLL alone and of the recorder alone, made once for every order.
const Ride& plainAlone() {
    static const Ride alone = ride({plainFile}, plainFile);
    return alone;
}
const Ride& recorderAlone() {
    static const Ride alone = ride({recorderFile}, recorderFile);
    return alone;
}

struct LoadOrder {
    const char* name;
    std::vector<const char*> dlls;
};

void PrintTo(const LoadOrder& order, std::ostream* out) {
    *out << order.name;
}

class BothDllsInOneGame : public testing::TestWithParam<LoadOrder> {
  protected:
    void TearDown() override { offhand_record::choosePlugin(recorderFile); }
};

// What the ride itself must show, so that the comparisons below compare something.
TEST(BothDllsInOneGameRide, AloneEachDllOffersActsAndSaves) {
    for (const Ride* alone : {&plainAlone(), &recorderAlone()}) {
        ASSERT_EQ(alone->frames.size(), static_cast<std::size_t>(alone->framesRun));
        EXPECT_EQ(alone->prompts, (std::vector<std::string>{
                                      offhand::removePromptText, offhand::retrievePromptText,
                                      offhand::removePromptText, offhand::retrievePromptText}))
            << "a pair at each start of the script";
        std::vector<std::string> saves;
        for (const Frame& frame : alone->frames) {
            for (const std::string& line : frame) {
                if (line.starts_with("save ")) {
                    saves.push_back(line);
                }
            }
        }
        // Each action writes in its frame and in the next (docs/state-file.md).
        EXPECT_EQ(saves, (std::vector<std::string>{
                             R"(save "2779093147 0 1")", R"(save "2779093147 0 0")",
                             R"(save "2779093147 1 0")", R"(save "2779093147 1 1")",
                             R"(save "2779093147 0 1")", R"(save "2779093147 0 0")"}));
        int removes = 0;
        int retrieves = 0;
        for (const std::string& change : alone->changes) {
            removes += change.ends_with(" removed") ? 1 : 0;
            retrieves += change.ends_with(" put on") ? 1 : 0;
        }
        EXPECT_EQ(removes, 2) << testing::PrintToString(alone->changes);
        EXPECT_EQ(retrieves, 1) << testing::PrintToString(alone->changes);
    }
    EXPECT_EQ(plainAlone().recording, "(none)");
    const ExpandedRecording recorded = expandRecording(recorderAlone().recording);
    EXPECT_EQ(recorded.fault, "");
    EXPECT_EQ(recorded.frames.size(), static_cast<std::size_t>(recorderAlone().framesRun));
    EXPECT_EQ(recorded.stopped, "");
}

TEST_P(BothDllsInOneGame, TheGameSeesThePlainDllAlone) {
    const Ride both = ride(GetParam().dlls, plainFile);
    const Ride& alone = plainAlone();
    EXPECT_EQ(both.prompts, alone.prompts) << "one pair of prompts at each start";
    EXPECT_EQ(both.changes, alone.changes) << "each hold acts once";
    ASSERT_EQ(both.frames.size(), alone.frames.size());
    ASSERT_LE(static_cast<std::size_t>(both.framesBeforeRestart), both.frames.size());
    // Until the restart, whose new pair the game shows beside the pair it still has: each
    // prompt shown once at most (the first frame that shows one twice).
    std::string twice;
    for (int i = 0; i < both.framesBeforeRestart && twice.empty(); ++i) {
        const std::string& shown = both.frames[static_cast<std::size_t>(i)].end()[-2];
        for (const char* text : {offhand::removePromptText, offhand::retrievePromptText}) {
            const std::string quoted = std::string("\"") + text + "\"";
            if (shown.find(quoted) != shown.rfind(quoted)) {
                twice = "frame " + std::to_string(i + 1) + ": " + shown;
            }
        }
    }
    EXPECT_EQ(twice, "");
    // Every call, load and save, the prompts shown and the state file's bytes, frame by frame.
    for (std::size_t i = 0; i < both.frames.size(); ++i) {
        ASSERT_EQ(both.frames[i], alone.frames[i]) << "frame " << i + 1;
    }
}

TEST_P(BothDllsInOneGame, TheRecorderOnlyWaits) {
    const Ride both = ride(GetParam().dlls, plainFile);
    std::vector<std::string> expected{"register"};
    expected.insert(expected.end(), static_cast<std::size_t>(both.framesRun), "wait 1000");
    expected.push_back("unregister");
    EXPECT_EQ(both.otherCalls, expected);
}

TEST_P(BothDllsInOneGame, TheRecordingIsItsHeaderAndOneLineWhy) {
    const std::vector<std::string> lines = linesOf(ride(GetParam().dlls, plainFile).recording);
    // The header of a recording of the ride alone, all but the time it started, then the line.
    std::vector<std::string> expected = expandRecording(recorderAlone().recording).header;
    ASSERT_GT(expected.size(), 3u);
    ASSERT_EQ(expected[2].rfind("started ", 0), 0u) << expected[2];
    expected.push_back(standAsideLine);
    ASSERT_EQ(lines.size(), expected.size()) << testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 2) {
            EXPECT_EQ(lines[i].rfind("started ", 0), 0u) << lines[i];
        } else {
            EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
        }
    }
}

class TwoRecorderCopies : public BothDllsInOneGame {};

// The copy loaded first starts its script first (the host runs them in the order they
// registered) and records; the game sees one recorder, and its recording is that of a
// recorder alone, all but the time it started.
TEST_P(TwoRecorderCopies, MakeOneRecordingOfOneRecorder) {
    const std::vector<const char*>& dlls = GetParam().dlls;
    const Ride both = ride(dlls, dlls[0]);
    const Ride& alone = recorderAlone();
    EXPECT_EQ(both.prompts, alone.prompts) << "one pair of prompts at each start";
    EXPECT_EQ(both.changes, alone.changes) << "each hold acts once";
    ASSERT_EQ(both.frames.size(), alone.frames.size());
    for (std::size_t i = 0; i < both.frames.size(); ++i) {
        ASSERT_EQ(both.frames[i], alone.frames[i]) << "frame " << i + 1;
    }
    std::vector<std::string> expected{"register"};
    expected.insert(expected.end(), static_cast<std::size_t>(both.framesRun), "wait 1000");
    expected.push_back("unregister");
    EXPECT_EQ(both.otherCalls, expected) << "the second copy only waits";

    const ExpandedRecording recorded = expandRecording(both.recording);
    EXPECT_EQ(recorded.fault, "");
    EXPECT_EQ(recorded.stopped, "");
    const std::vector<std::string> lines = linesOf(both.recording);
    const std::vector<std::string> aloneLines = linesOf(alone.recording);
    ASSERT_EQ(lines.size(), aloneLines.size()) << both.recording;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("started ")) {
            ASSERT_EQ(lines[i], aloneLines[i]) << "line " << i + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    TwoRecorderCopies, TwoRecorderCopies,
    testing::Values(LoadOrder{"TheFirstFirst", {recorderFile, recorderCopyFile}},
                    LoadOrder{"TheCopyFirst", {recorderCopyFile, recorderFile}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(BothDllsInOneGame, BothDllsInOneGame,
                         testing::Values(LoadOrder{"PlainFirst", {plainFile, recorderFile}},
                                         LoadOrder{"RecorderFirst", {recorderFile, plainFile}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
