// Hand-worked cases for the frame model alone: what no test of the plug-in can make in the same
// terms (a road of frames with the file after each, files that root reads anyway, saves that do
// not land) and that the model asks the game for every hash. The cases that both pin are in
// tests/plugin_and_model/hand_worked_cases_test.cpp. The natives' hashes here are copies of
// their own on purpose: they guard the model, which has its own copies too.
#include "model/frame_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <set>

namespace frame_model {
namespace {

// The native catalogue, as the plug-in must call it.
constexpr std::uint64_t isWearing = 0xFB4891BD7578CDC1;
constexpr std::uint64_t registerBegin = 0x04F97DE45A519419;
constexpr std::uint64_t setControl = 0xB5352B7494A08258;
constexpr std::uint64_t holdCompleted = 0xC92AC953F0A982AE;
constexpr std::uint64_t applyItem = 0xD3A7B003ED343FD9;
constexpr std::uint64_t stripCategory = 0xDF631E4BCE1B1FC4;
constexpr std::uint64_t setUnlocked = 0x1B7C5ADA8A6910A0;

// A stand-in for the game's name hash: any fixed function serves, as long as the test uses it too.
std::uint32_t fakeHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return h;
}

// ---- Expected events, rendered as text so that a mismatch shows where it lies.

std::string hex(std::uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    return buf;
}

std::string render(const Event& e) {
    switch (e.kind) {
        case Event::Kind::wait:
            return "wait " + std::to_string(e.waitTime);
        case Event::Kind::fileRead:
            return "read '" + e.bytes + "'";
        case Event::Kind::fileWrite:
            return "write '" + e.bytes + "'";
        case Event::Kind::native:
            break;
    }
    std::string s = hex(e.hash) + "(";
    for (std::size_t i = 0; i < e.slots.size(); ++i) {
        if (i) {
            s += ", ";
        }
        const Slot& slot = e.slots[i];
        if (slot.kind == Slot::Kind::value) {
            s += hex(slot.value);
        }
        if (slot.kind == Slot::Kind::text) {
            s += "\"" + slot.text + "\"";
        }
        if (slot.kind == Slot::Kind::address) {
            s += "&scratch";
        }
    }
    return s + ")";
}

std::vector<std::string> render(const std::vector<Event>& events) {
    std::vector<std::string> out;
    out.reserve(events.size());
    for (const auto& e : events) {
        out.push_back(render(e));
    }
    return out;
}

// An expected argument: a number, a text or the scan's scratch buffer.
struct Arg {
    std::string shown;
    Arg(std::uint64_t v) : shown(hex(v)) {}
    Arg(std::uint32_t v) : shown(hex(v)) {}
    Arg(int v) : shown(hex(static_cast<std::uint32_t>(v))) {}  // zero-extended
    Arg(const char* t) : shown(std::string("\"") + t + "\"") {}
};

std::string call(std::uint64_t hash, std::vector<Arg> args = {}) {
    std::string s = hex(hash) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) {
            s += ", ";
        }
        s += args[i].shown;
    }
    return s + ")";
}
std::string readOf(const std::string& b) {
    return "read '" + b + "'";
}
std::string writeOf(const std::string& b) {
    return "write '" + b + "'";
}

std::vector<std::string> fileEvents(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        if (e.kind == Event::Kind::fileRead || e.kind == Event::Kind::fileWrite) {
            out.push_back(render(e));
        }
    }
    return out;
}

int countOf(const std::vector<std::string>& rendered, const std::string& line) {
    int n = 0;
    for (const auto& r : rendered) {
        n += r == line;
    }
    return n;
}
int countHash(const std::vector<Event>& events, std::uint64_t hash) {
    int n = 0;
    for (const auto& e : events) {
        n += e.kind == Event::Kind::native && e.hash == hash;
    }
    return n;
}

// ---- Fixtures.

constexpr std::int32_t removeId = 7;
constexpr std::int32_t retrieveId = -2;  // must reach the host zero-extended

StartWorld startWorld() {
    StartWorld w;
    w.answers.hashOfName = fakeHash;
    w.promptIds[0] = removeId;
    w.promptIds[1] = retrieveId;
    w.gameTexts[0] = 0x1122334455667788;
    w.gameTexts[1] = 0xFFFFFFFF00000001;
    return w;
}

StateFile fileWith(std::string bytes) {
    StateFile f;
    f.entry = StateFile::Entry::regularFile;
    f.bytes = std::move(bytes);
    return f;
}

constexpr std::int32_t ped = -5;
constexpr std::int32_t horse = 0x22;
constexpr std::int32_t group = 0x33;

FrameWorld frameWorld() {
    FrameWorld w;
    w.answers.hashOfName = fakeHash;
    w.ped = ped;
    w.horse = horse;
    w.playerPosition[0] = 1.5f;
    w.playerPosition[1] = -2.0f;
    w.playerPosition[2] = 0.25f;
    w.horsePosition[0] = 3.0f;
    w.horsePosition[1] = 4.0f;
    w.horsePosition[2] = -0.5f;
    w.distance = 10.0f;
    w.promptGroup = group;
    w.dictionaryExists = [](std::string_view) { return true; };
    return w;
}

// ---- Start-up.

// A file that does not open is not read, and the start-up keeps its values; the contents that
// do open are in the table of hand-worked cases that the plug-in shares
// (tests/plugin_and_model/hand_worked_cases_test.cpp). These places the plug-in's tests make
// in state_file_situations_test, which root cannot be kept from reading here.
struct LoadCase {
    const char* name;
    StateFile file;
};

StateFile unopenable(bool folderExists, StateFile::Entry entry, bool readable) {
    StateFile f;
    f.folderExists = folderExists;
    f.entry = entry;
    f.readable = readable;
    f.bytes = "5 1 1";
    return f;
}

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class ModelStartUpLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(ModelStartUpLoad, ReadsNothingWhereTheFileDoesNotOpen) {
    const LoadCase& c = GetParam();
    FrameModel model;
    StateFile file = c.file;
    const auto events = model.startUp(startWorld(), file);
    EXPECT_EQ(events.size(), 20u);
    EXPECT_TRUE(fileEvents(events).empty());
    EXPECT_EQ(countHash(events, registerBegin), 2);
    EXPECT_EQ(model.state(), (HolsterState{}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModelStartUpLoad,
    testing::Values(LoadCase{"NoFolder", unopenable(false, StateFile::Entry::regularFile, true)},
                    LoadCase{"FolderInTheWay", unopenable(true, StateFile::Entry::folder, true)},
                    LoadCase{"NotReadable",
                             unopenable(true, StateFile::Entry::regularFile, false)}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The model computes no hash itself: with a hash of the test's own, every name it hands the game
// is hashed by that, and a member is known by it.
TEST(ModelStartUp, TakesEveryHashFromTheGame) {
    FrameModel model;
    StateFile file = fileWith("5 1 1");
    const auto start = render(model.startUp(startWorld(), file));
    EXPECT_EQ(countOf(start, call(setControl, {removeId, fakeHash("INPUT_SPRINT")})), 1);

    FrameWorld w = frameWorld();
    w.wearingLeftHolster = true;
    w.componentCount = 1;
    w.components = {fakeHash("provision_reinforced_offhand_deer")};
    w.removeCompleted = true;
    const auto r = render(model.frame(w, file));
    EXPECT_EQ(model.state().holsterComponent, fakeHash("provision_reinforced_offhand_deer"));
    EXPECT_EQ(countOf(r, call(isWearing, {ped, fakeHash("holsters_left")})), 1);
    EXPECT_EQ(countOf(r, call(setUnlocked, {fakeHash("SP_WEAPON_DUALWIELD"), 0})), 1);
    EXPECT_EQ(countOf(r, call(stripCategory, {ped, fakeHash("holsters_left"), 0, 0})), 1);
}

// ---- Whole frames.

// The road of one event, with the file's content after each frame.
TEST(ModelFrame, RoadOfOneEventWritesTheFileAtEachChange) {
    FrameModel model;
    StateFile file = fileWith("2779093147 1 1");
    model.startUp(startWorld(), file);

    struct Step {
        float distance;
        bool wearing;
        bool remove;
        bool retrieve;
        std::vector<std::string> fileEvents;
        const char* bytesAfter;
        HolsterState stateAfter;
        bool stripped;
    };
    const Step road[] = {
        {10.0f, true, false, false, {}, "2779093147 1 1", {2779093147u, true, true}, false},
        {2.0f,
         true,
         true,
         false,
         {writeOf("2779093147 0 1")},
         "2779093147 0 1",
         {2779093147u, false, true},
         true},
        {2.0f,
         false,
         false,
         false,
         {writeOf("2779093147 0 0")},
         "2779093147 0 0",
         {2779093147u, false, false},
         true},
        {2.0f,
         false,
         false,
         true,
         {readOf("2779093147 0 0"), writeOf("2779093147 1 0")},
         "2779093147 1 0",
         {2779093147u, true, false},
         false},
        {2.0f,
         true,
         false,
         false,
         {writeOf("2779093147 1 1")},
         "2779093147 1 1",
         {2779093147u, true, true},
         false},
        {2.0f, true, false, false, {}, "2779093147 1 1", {2779093147u, true, true}, false},
    };
    int frameNo = 0;
    for (const Step& s : road) {
        SCOPED_TRACE(testing::Message() << "frame " << ++frameNo);
        FrameWorld w = frameWorld();
        w.distance = s.distance;
        w.wearingLeftHolster = s.wearing;
        w.removeCompleted = s.remove;
        w.retrieveCompleted = s.retrieve;
        const auto events = model.frame(w, file);
        EXPECT_EQ(fileEvents(events), s.fileEvents);
        EXPECT_EQ(file.bytes, s.bytesAfter);
        EXPECT_EQ(model.state(), s.stateAfter);
        EXPECT_EQ(countHash(events, stripCategory), s.stripped ? 1 : 0);
        EXPECT_EQ(countHash(events, holdCompleted), 2);
        EXPECT_EQ(render(events.back()), "wait 0");
    }
}

// ---- Retrieve's re-read and saves that do not land.

TEST(ModelRetrieve, UnopenableFileUsesMemoryAndStillSaves) {
    FrameModel model;
    StateFile file = fileWith("77 0 0");
    model.startUp(startWorld(), file);
    file.readable = false;
    file.bytes = "42 1 1";

    FrameWorld w = frameWorld();
    w.retrieveCompleted = true;
    const auto events = model.frame(w, file);
    EXPECT_EQ(fileEvents(events), (std::vector<std::string>{writeOf("77 1 0")}));
    EXPECT_EQ(countOf(render(events), call(applyItem, {ped, 77, 0, 0, 0})), 1);
    EXPECT_EQ(file.bytes, "77 1 0");
}

struct SaveCase {
    const char* name;
    bool folderExists;
    StateFile::Entry entry;
    bool writable;
    bool lands;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class ModelSave : public testing::TestWithParam<SaveCase> {};

// A removal with nothing loaded writes "0 0 0": five bytes, no line break.
TEST_P(ModelSave, LandsOnlyWhereAPlainWriteOpens) {
    const SaveCase& c = GetParam();
    FrameModel model;
    StateFile file;
    file.folderExists = c.folderExists;
    file.entry = c.entry;
    file.writable = c.writable;
    file.readable = false;  // start-up reads nothing in every case
    file.bytes = c.entry == StateFile::Entry::regularFile ? "4294967295 1 1" : "";
    model.startUp(startWorld(), file);
    ASSERT_EQ(model.state(), (HolsterState{0, false, false}));

    FrameWorld w = frameWorld();
    w.removeCompleted = true;
    const auto events = model.frame(w, file);
    if (c.lands) {
        EXPECT_EQ(fileEvents(events), (std::vector<std::string>{writeOf("0 0 0")}));
        EXPECT_EQ(file.bytes, "0 0 0");
        EXPECT_EQ(file.entry, StateFile::Entry::regularFile);
    } else {
        EXPECT_TRUE(fileEvents(events).empty());
        EXPECT_EQ(file.entry, c.entry);
        EXPECT_EQ(file.bytes, c.entry == StateFile::Entry::regularFile ? "4294967295 1 1" : "");
    }
    EXPECT_EQ(model.state(), (HolsterState{0, false, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Places, ModelSave,
    testing::Values(SaveCase{"NewFile", true, StateFile::Entry::none, true, true},
                    SaveCase{"WritableFile", true, StateFile::Entry::regularFile, true, true},
                    SaveCase{"UnwritableFile", true, StateFile::Entry::regularFile, false, false},
                    SaveCase{"FolderInTheWay", true, StateFile::Entry::folder, true, false},
                    SaveCase{"NoFolder", false, StateFile::Entry::none, true, false}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(ModelSave, CreatedFileCanBeReadBack) {
    FrameModel model;
    StateFile file;  // folder present, no file
    model.startUp(startWorld(), file);
    FrameWorld w = frameWorld();
    w.removeCompleted = true;
    model.frame(w, file);  // writes "0 0 0", creating the file
    ASSERT_EQ(file.entry, StateFile::Entry::regularFile);

    file.bytes = "9 0 1";
    FrameWorld back = frameWorld();
    back.retrieveCompleted = true;
    const auto events = model.frame(back, file);
    EXPECT_EQ(fileEvents(events), (std::vector<std::string>{readOf("9 0 1"), writeOf("9 1 1")}));
}

}  // namespace
}  // namespace frame_model
