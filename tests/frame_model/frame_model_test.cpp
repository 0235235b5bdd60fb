// Hand-worked cases for the frame model: each expected sequence is written out from what the
// plug-in must do, not from the model's code. Its hashes, texts, reach and holster names are
// copies of their own on purpose: they guard the model, which has its own copies too.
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
constexpr std::uint64_t hashOfName = 0xFD340785ADF8CFB7;
constexpr std::uint64_t playerPed = 0x096275889B8E0EE0;
constexpr std::uint64_t playerHorse = 0xB48050D326E9A2F3;
constexpr std::uint64_t entityCoords = 0xA86D5F069399F44D;
constexpr std::uint64_t distance = 0x0BE7F4E3CDBAFB28;
constexpr std::uint64_t groupOfEntity = 0xB796970BD125FCE8;
constexpr std::uint64_t isWearing = 0xFB4891BD7578CDC1;
constexpr std::uint64_t refreshBlocked = 0xDB30BEC7A7A5CBD3;
constexpr std::uint64_t componentCount = 0x90403E8107B60E81;
constexpr std::uint64_t componentAt = 0x77BA37622E22023B;
constexpr std::uint64_t registerBegin = 0x04F97DE45A519419;
constexpr std::uint64_t setControl = 0xB5352B7494A08258;
constexpr std::uint64_t varString = 0xFA925AC00EB830B9;
constexpr std::uint64_t setText = 0x5DD02A8318420DD7;
constexpr std::uint64_t standardMode = 0xCC6656799977741B;
constexpr std::uint64_t registerEnd = 0xF7AA2696A22AD8B9;
constexpr std::uint64_t priority = 0xCA24F528D0D16289;
constexpr std::uint64_t setGroup = 0x2F11D3A254169EA4;
constexpr std::uint64_t enabled = 0x8A0FB4D03A630D21;
constexpr std::uint64_t visible = 0x71215ACCFDE075EE;
constexpr std::uint64_t holdCompleted = 0xC92AC953F0A982AE;
constexpr std::uint64_t dictExists = 0x537F44CB0D7F150D;
constexpr std::uint64_t requestDict = 0xA862A2AD321F94B4;
constexpr std::uint64_t playAnim = 0xEA47FE3719165B94;
constexpr std::uint64_t removeItem = 0x0D7FFA1B2F69ED82;
constexpr std::uint64_t afterRemoved = 0xE9BD19F8121ADE3E;
constexpr std::uint64_t applyItem = 0xD3A7B003ED343FD9;
constexpr std::uint64_t stripCategory = 0xDF631E4BCE1B1FC4;
constexpr std::uint64_t setUnlocked = 0x1B7C5ADA8A6910A0;
constexpr std::uint64_t updateVariation = 0xCC8CA3E88256E58F;
constexpr std::uint64_t finishOutfit = 0x744B9EF44779D9AB;

constexpr const char* removeDict = "mech_inventory@equip@fallback@base@unarmed@dual_shortarms_lhip";
constexpr const char* retrieveDict = "mech_inventory@equip@fallback@base@unarmed@lhip";
constexpr std::uint64_t oneF = 0x3F800000;

const char* const offhandNames[] = {
    "clothing_sp_offhand_000",
    "upgrade_offhand_holster",
    "provision_reinforced_offhand_bear",
    "provision_reinforced_offhand_boar",
    "provision_reinforced_offhand_buffalo",
    "provision_reinforced_offhand_cougar",
    "provision_reinforced_offhand_deer",
    "provision_reinforced_offhand_gator",
    "provision_reinforced_offhand_panther",
    "provision_reinforced_offhand_rabbit",
    "provision_reinforced_offhand_snake",
    "clothing_sp_offhand_004",
};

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
std::string scanAt(std::int32_t ped, int index) {
    return hex(componentAt) + "(" + hex(static_cast<std::uint32_t>(ped)) + ", " + hex(index) +
           ", 0x1, &scratch, &scratch)";
}
std::string nameHash(const char* name) {
    return call(hashOfName, {name});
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

std::uint64_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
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

std::vector<std::string> sampleCalls() {
    return {
        call(playerPed),
        call(playerHorse, {0}),
        call(entityCoords, {ped, 1, 0}),
        call(entityCoords, {horse, 1, 0}),
        call(distance,
             {bits(1.5f), bits(-2.0f), bits(0.25f), bits(3.0f), bits(4.0f), bits(-0.5f), 0}),
        call(groupOfEntity, {horse}),
        nameHash("holsters_left"),
        call(isWearing, {ped, fakeHash("holsters_left")}),
        call(refreshBlocked),
    };
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// ---- Start-up.

TEST(ModelStartUp, LoadsTheFileThenMakesTheTwentyPromptCalls) {
    FrameModel model;
    StateFile file = fileWith("2779093147 1 1");
    const auto events = model.startUp(startWorld(), file);

    const std::uint64_t sprint = fakeHash("INPUT_SPRINT");
    const std::vector<std::string> expected = {
        readOf("2779093147 1 1"),
        call(registerBegin),
        nameHash("INPUT_SPRINT"),
        call(setControl, {removeId, sprint}),
        call(varString, {10, "LITERAL_STRING", "Remove Off-Hand"}),
        call(setText, {removeId, std::uint64_t{0x1122334455667788}}),
        call(standardMode, {removeId, 1}),
        call(registerEnd, {removeId}),
        call(enabled, {removeId, 0}),
        call(visible, {removeId, 0}),
        call(registerBegin),
        nameHash("INPUT_SPRINT"),
        call(setControl, {std::uint64_t{0xFFFFFFFE}, sprint}),
        call(varString, {10, "LITERAL_STRING", "Retrieve Off-Hand"}),
        call(setText, {std::uint64_t{0xFFFFFFFE}, std::uint64_t{0xFFFFFFFF00000001}}),
        call(standardMode, {std::uint64_t{0xFFFFFFFE}, 1}),
        call(registerEnd, {std::uint64_t{0xFFFFFFFE}}),
        call(enabled, {std::uint64_t{0xFFFFFFFE}, 0}),
        call(visible, {std::uint64_t{0xFFFFFFFE}, 0}),
        call(priority, {removeId, 3}),
        call(priority, {std::uint64_t{0xFFFFFFFE}, 3}),
    };
    EXPECT_EQ(render(events), expected);
    EXPECT_EQ(model.state(), (HolsterState{2779093147u, true, true}));
    EXPECT_EQ(file.bytes, "2779093147 1 1");  // start-up must not write
}

struct LoadCase {
    const char* name;
    StateFile file;
    bool readEvent;
    HolsterState after;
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

TEST_P(ModelStartUpLoad, GivesTheFieldRulesOutcome) {
    const LoadCase& c = GetParam();
    FrameModel model;
    StateFile file = c.file;
    const auto events = model.startUp(startWorld(), file);
    ASSERT_EQ(events.size(), c.readEvent ? 21u : 20u);
    if (c.readEvent) {
        EXPECT_EQ(render(events[0]), readOf(c.file.bytes));
    }
    EXPECT_EQ(countHash(events, registerBegin), 2);
    EXPECT_EQ(model.state(), c.after);
}

const HolsterState defaults{0, true, true};
INSTANTIATE_TEST_SUITE_P(
    Files, ModelStartUpLoad,
    testing::Values(
        LoadCase{"NoFolder", unopenable(false, StateFile::Entry::regularFile, true), false, {}},
        LoadCase{"NoFile", unopenable(true, StateFile::Entry::none, true), false, {}},
        LoadCase{"FolderInTheWay", unopenable(true, StateFile::Entry::folder, true), false, {}},
        LoadCase{"NotReadable", unopenable(true, StateFile::Entry::regularFile, false), false, {}},
        LoadCase{"Empty", fileWith(""), true, defaults},
        LoadCase{"OnlyWhiteSpace", fileWith(" \t\r\n\v\f"), true, defaults},
        LoadCase{"Zeros", fileWith("0 0 0"), true, {0, false, false}},
        LoadCase{"HighBit", fileWith("2779093147 1 1"), true, {2779093147u, true, true}},
        LoadCase{"Largest", fileWith("4294967295 1 0"), true, {4294967295u, true, false}},
        LoadCase{"TooLarge", fileWith("4294967296 1 1"), true, defaults},
        LoadCase{"FarTooLarge", fileWith("99999999999999999999999 0 0"), true, defaults},
        LoadCase{"MinusOne", fileWith("-1 1 1"), true, {4294967295u, true, true}},
        LoadCase{"MinusLargest", fileWith("-4294967295 0 1"), true, {1, false, true}},
        LoadCase{"TwoFields", fileWith("123 1"), true, defaults},
        LoadCase{"TrailingText", fileWith("123 1 1\nanything 9 9"), true, {123, true, true}},
        LoadCase{"TrailingLetter", fileWith("123 1 1x"), true, {123, true, true}},
        LoadCase{"ThreeLines", fileWith("123\n1\n0\n"), true, {123, true, false}},
        LoadCase{"Signs", fileWith("+123 +1 -0"), true, {123, true, false}},
        LoadCase{"LeadingZeros", fileWith("00123 01 00"), true, {123, true, false}},
        LoadCase{"NoSpaces", fileWith("5+1-0"), true, {5, true, false}},
        LoadCase{"FlagTwo", fileWith("123 2 0"), true, defaults},
        LoadCase{"FlagTen", fileWith("123 10 0"), true, defaults},
        LoadCase{"FlagMinusOne", fileWith("123 -1 0"), true, defaults},
        LoadCase{"FlagHuge", fileWith("123 1 4294967297"), true, defaults},
        LoadCase{"Words", fileWith("123 true false"), true, defaults},
        LoadCase{"Point", fileWith("123.5 1 1"), true, defaults},
        LoadCase{"HexText", fileWith("0x1A 1 1"), true, defaults},
        LoadCase{"LoneSign", fileWith("- 1 1"), true, defaults},
        LoadCase{"Letters", fileWith("abc"), true, defaults},
        LoadCase{"ByteOrderMark",
                 fileWith("\xEF\xBB\xBF"
                          "123 1 1"),
                 true, defaults}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// ---- Whole frames.

TEST(ModelFrame, RemoveFrameMakesEveryCallInOrder) {
    FrameModel model;
    StateFile file = fileWith("2779093147 1 1");
    model.startUp(startWorld(), file);

    FrameWorld w = frameWorld();
    w.distance = 2.5f;
    w.wearingLeftHolster = true;
    w.componentCount = 1;
    w.components = {0xA5A5989B};  // a constant member: all twelve names are hashed first
    w.removeCompleted = true;
    const auto events = model.frame(w, file);

    std::vector<std::string> expected = sampleCalls();
    append(expected, {call(componentCount, {ped}), scanAt(ped, 0)});
    for (const char* n : offhandNames) {
        expected.push_back(nameHash(n));
    }
    append(expected, {
                         call(setGroup, {removeId, group, 0}),
                         call(enabled, {removeId, 1}),
                         call(visible, {removeId, 1}),
                         call(enabled, {retrieveId, 0}),
                         call(visible, {retrieveId, 0}),
                         call(holdCompleted, {removeId, 0}),
                         call(dictExists, {removeDict}),
                         call(requestDict, {removeDict}),
                         call(playerPed),
                         call(playAnim, {ped, removeDict, "unholster", oneF, oneF, 1000, 1, oneF, 0,
                                         0, 0, 0, 0}),
                         call(removeItem, {ped, std::uint64_t{0xA5A5989B}, 0, 0}),
                         call(afterRemoved, {ped, 0}),
                         nameHash("SP_WEAPON_DUALWIELD"),
                         call(setUnlocked, {fakeHash("SP_WEAPON_DUALWIELD"), 0}),
                         call(updateVariation, {ped, 0, 1, 1, 1, 0}),
                         writeOf("2779093147 0 1"),
                         call(finishOutfit, {ped}),
                         call(holdCompleted, {retrieveId, 0}),
                         // Keep-removed while still wearing the category: no unlock call.
                         nameHash("holsters_left"),
                         call(playerPed),
                         call(stripCategory, {ped, fakeHash("holsters_left"), 0, 0}),
                         call(updateVariation, {ped, 0, 1, 1, 1, 0}),
                         call(finishOutfit, {ped}),
                         "wait 0",
                     });
    EXPECT_EQ(render(events), expected);
    EXPECT_EQ(model.state(), (HolsterState{0xA5A5989B, false, true}));
    EXPECT_EQ(file.bytes, "2779093147 0 1");
}

TEST(ModelFrame, RetrieveFrameWithMissingDictionaryAndBlockedRefresh) {
    FrameModel model;
    StateFile file = fileWith("123 0 0");
    model.startUp(startWorld(), file);

    FrameWorld w = frameWorld();
    w.distance = 1.0f;
    w.refreshBlocked = true;
    w.componentCount = 4;  // not wearing the category: must not be asked
    w.dictionaryExists = [](std::string_view) { return false; };
    w.retrieveCompleted = true;
    const auto events = model.frame(w, file);

    std::vector<std::string> expected = sampleCalls();
    append(expected, {
                         call(enabled, {removeId, 0}),
                         call(visible, {removeId, 0}),
                         call(setGroup, {retrieveId, group, 0}),
                         call(enabled, {retrieveId, 1}),
                         call(visible, {retrieveId, 1}),
                         call(holdCompleted, {removeId, 0}),
                         call(holdCompleted, {retrieveId, 0}),
                         readOf("123 0 0"),
                         call(dictExists, {retrieveDict}),
                         call(playerPed),
                         call(playAnim, {ped, retrieveDict, "holster", oneF, oneF, 1000, 1, oneF, 0,
                                         0, 0, 0, 0}),
                         call(applyItem, {ped, 123, 0, 0, 0}),
                         nameHash("SP_WEAPON_DUALWIELD"),
                         call(setUnlocked, {fakeHash("SP_WEAPON_DUALWIELD"), 1}),
                         writeOf("123 1 0"),
                         call(finishOutfit, {ped}),
                         "wait 0",
                     });
    EXPECT_EQ(render(events), expected);
    EXPECT_EQ(model.state(), (HolsterState{123, true, false}));
}

TEST(ModelFrame, NoFileAtStartKeepsTheHolsterRemovedFromTheFirstFrame) {
    FrameModel model;
    StateFile file;  // folder present, no file
    model.startUp(startWorld(), file);
    ASSERT_EQ(model.state(), (HolsterState{0, false, false}));

    const auto events = model.frame(frameWorld(), file);  // far away, nothing worn
    std::vector<std::string> expected = sampleCalls();
    append(expected, {
                         call(enabled, {removeId, 0}),
                         call(visible, {removeId, 0}),
                         call(enabled, {retrieveId, 0}),
                         call(visible, {retrieveId, 0}),
                         call(holdCompleted, {removeId, 0}),
                         call(holdCompleted, {retrieveId, 0}),
                         nameHash("SP_WEAPON_DUALWIELD"),
                         call(setUnlocked, {fakeHash("SP_WEAPON_DUALWIELD"), 0}),
                         nameHash("holsters_left"),
                         call(playerPed),
                         call(stripCategory, {ped, fakeHash("holsters_left"), 0, 0}),
                         call(updateVariation, {ped, 0, 1, 1, 1, 0}),
                         call(finishOutfit, {ped}),
                         "wait 0",
                     });
    EXPECT_EQ(render(events), expected);
    EXPECT_EQ(file.entry, StateFile::Entry::none);  // nothing to synchronise, so nothing created
}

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

TEST(ModelFrame, BothCompletionsInOneFrameEndWorn) {
    FrameModel model;
    StateFile file = fileWith("2779093147 1 1");
    model.startUp(startWorld(), file);

    FrameWorld w = frameWorld();
    w.wearingLeftHolster = true;
    w.removeCompleted = true;
    w.retrieveCompleted = true;
    const auto events = model.frame(w, file);
    const auto rendered = render(events);

    EXPECT_EQ(fileEvents(events),
              (std::vector<std::string>{writeOf("2779093147 0 1"), readOf("2779093147 0 1"),
                                        writeOf("2779093147 1 1")}));
    EXPECT_EQ(countHash(events, stripCategory), 0);
    EXPECT_EQ(model.state(), (HolsterState{2779093147u, true, true}));
    // The retrieve query must come after the whole removal, and the retrieval after it.
    const auto at = [&](const std::string& line) {
        return std::find(rendered.begin(), rendered.end(), line) - rendered.begin();
    };
    EXPECT_LT(at(call(finishOutfit, {ped})), at(call(holdCompleted, {retrieveId, 0})));
    EXPECT_LT(at(call(holdCompleted, {retrieveId, 0})), at(readOf("2779093147 0 1")));

    const auto next = model.frame(frameWorld(), file);
    EXPECT_TRUE(fileEvents(next).empty());
}

// ---- Offer rule.

struct OfferCase {
    bool worn;
    bool wearing;
    float distance;
    bool removeOffered;
    bool retrieveOffered;
};

void PrintTo(const OfferCase& c, std::ostream* out) {
    *out << (c.worn ? "worn" : "removed") << (c.wearing ? ", wearing" : ", nothing worn")
         << ", distance " << c.distance;
}

class ModelOffer : public testing::TestWithParam<OfferCase> {};

TEST_P(ModelOffer, OffersOrWithdrawsEachPromptEveryFrame) {
    const OfferCase& c = GetParam();
    FrameModel model;
    StateFile file = fileWith(c.worn ? "5 1 1" : "5 0 0");
    model.startUp(startWorld(), file);
    FrameWorld w = frameWorld();
    w.wearingLeftHolster = c.wearing;
    w.distance = c.distance;

    for (int frameNo = 0; frameNo < 2; ++frameNo) {  // no memory of the last decision
        const auto r = render(model.frame(w, file));
        EXPECT_EQ(countOf(r, call(setGroup, {removeId, group, 0})), c.removeOffered ? 1 : 0);
        EXPECT_EQ(countOf(r, call(enabled, {removeId, c.removeOffered ? 1 : 0})), 1);
        EXPECT_EQ(countOf(r, call(visible, {removeId, c.removeOffered ? 1 : 0})), 1);
        EXPECT_EQ(countOf(r, call(setGroup, {retrieveId, group, 0})), c.retrieveOffered ? 1 : 0);
        EXPECT_EQ(countOf(r, call(enabled, {retrieveId, c.retrieveOffered ? 1 : 0})), 1);
        EXPECT_EQ(countOf(r, call(visible, {retrieveId, c.retrieveOffered ? 1 : 0})), 1);
    }
}

const float aboveReach = std::nextafter(3.0f, 4.0f);
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Table, ModelOffer,
                         testing::Values(OfferCase{true, true, 3.0f, true, false},
                                         OfferCase{true, true, 0.0f, true, false},
                                         OfferCase{true, true, -inf, true, false},
                                         OfferCase{true, true, notANumber, true, false},
                                         OfferCase{true, true, aboveReach, false, false},
                                         OfferCase{true, true, inf, false, false},
                                         OfferCase{true, false, 1.0f, false, false},
                                         OfferCase{true, false, notANumber, false, false},
                                         OfferCase{false, true, 1.0f, false, false},
                                         OfferCase{false, false, 3.0f, false, true},
                                         OfferCase{false, false, notANumber, false, true},
                                         OfferCase{false, false, aboveReach, false, false}));

// ---- Component scan.

struct ScanCase {
    const char* name;
    std::int32_t count;
    std::vector<std::uint32_t> components;
    std::uint32_t componentAfter;  // the file holds 5
    int nameHashes;                // hashOfName calls of the scan itself
};

void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << c.name;
}

class ModelScan : public testing::TestWithParam<ScanCase> {};

TEST_P(ModelScan, RecordsTheLastMemberWorn) {
    const ScanCase& c = GetParam();
    FrameModel model;
    StateFile file = fileWith("5 1 1");
    model.startUp(startWorld(), file);
    FrameWorld w = frameWorld();
    w.wearingLeftHolster = true;
    w.componentCount = c.count;
    w.components = c.components;
    const auto events = model.frame(w, file);

    EXPECT_EQ(model.state().holsterComponent, c.componentAfter);
    // Outside the scan the frame hashes only "holsters_left" once, in its sample.
    EXPECT_EQ(countHash(events, hashOfName), 1 + c.nameHashes);
    const auto r = render(events);
    const int indices = c.count > 0 ? c.count : 0;
    EXPECT_EQ(countHash(events, componentAt), indices);
    for (int i = 0; i < indices; ++i) {
        EXPECT_EQ(countOf(r, scanAt(ped, i)), 1) << i;
    }

    std::set<int> tags;
    for (const auto& e : events) {
        for (const auto& s : e.slots) {
            if (s.kind == Slot::Kind::address) {
                tags.insert(s.addressTag);
            }
        }
    }
    EXPECT_LE(tags.size(), 1u) << "one scratch buffer for both arguments and every index";
    EXPECT_TRUE(fileEvents(events).empty()) << "the scan alone must not write";
}

const std::uint32_t deer = fakeHash("provision_reinforced_offhand_deer");  // seventh name
const std::uint32_t first = fakeHash("clothing_sp_offhand_000");
const std::uint32_t lastName = fakeHash("clothing_sp_offhand_004");

INSTANTIATE_TEST_SUITE_P(
    Outfits, ModelScan,
    testing::Values(ScanCase{"NamedAtTwoAndFive",
                             6,
                             {0x10, 0x11, first, 0x12, 0x13, lastName},
                             lastName,
                             12 * 4 + 1 + 12},
                    ScanCase{"NameAtTwoConstantAtFive",
                             7,
                             {0x10, 0x11, deer, 0x359EFAD2, 0x13, 0x7AA0C153, 0x14},
                             0x7AA0C153,
                             12 * 6 + 7},
                    ScanCase{"BetweenTwoConstants", 1, {0x359EFAD2}, 5, 12},
                    ScanCase{"ConstantsOnly", 2, {0x359EFAD1, 0xA5A5999C}, 0xA5A5999C, 24},
                    ScanCase{"PastTheEndIsZero", 3, {deer}, deer, 7 + 12 + 12},
                    ScanCase{"CountZero", 0, {deer}, 5, 0},
                    ScanCase{"CountNegative", -3, {deer}, 5, 0}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(ModelScan, NotAskedWithoutTheCategory) {
    FrameModel model;
    StateFile file = fileWith("5 1 1");
    model.startUp(startWorld(), file);
    FrameWorld w = frameWorld();
    w.componentCount = 2;
    w.components = {deer, deer};
    const auto events = model.frame(w, file);
    EXPECT_EQ(countHash(events, componentCount), 0);
    EXPECT_EQ(countHash(events, componentAt), 0);
    EXPECT_EQ(model.state().holsterComponent, 5u);
}

// ---- Retrieve's re-read and saves that do not land.

TEST(ModelRetrieve, UnreadableFileKeepsMemoryUnlikeStartUp) {
    FrameModel model;
    StateFile file = fileWith("77 0 0");
    model.startUp(startWorld(), file);
    file.bytes = "abc";  // edited by hand while the game runs

    FrameWorld w = frameWorld();
    w.retrieveCompleted = true;
    const auto events = model.frame(w, file);
    const auto r = render(events);
    EXPECT_EQ(fileEvents(events), (std::vector<std::string>{readOf("abc"), writeOf("77 1 0")}));
    EXPECT_EQ(countOf(r, call(applyItem, {ped, 77, 0, 0, 0})), 1);
    EXPECT_EQ(model.state(), (HolsterState{77, true, false}));

    FrameModel fresh;
    StateFile same = fileWith("abc");
    fresh.startUp(startWorld(), same);
    EXPECT_EQ(fresh.state(), (HolsterState{0, true, true}));
}

TEST(ModelRetrieve, TakesTheComponentFromTheFile) {
    FrameModel model;
    StateFile file = fileWith("77 0 0");
    model.startUp(startWorld(), file);
    file.bytes = "42 0 1";

    FrameWorld w = frameWorld();
    w.retrieveCompleted = true;
    const auto r = render(model.frame(w, file));
    EXPECT_EQ(countOf(r, call(applyItem, {ped, 42, 0, 0, 0})), 1);
    EXPECT_EQ(file.bytes, "42 1 1");
    EXPECT_EQ(model.state(), (HolsterState{42, true, true}));
}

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
