// The hand-worked cases, each written once and run against both subjects: the plug-in in the
// game double and the frame model. A case that fails names its subject in the test's name
// (HandWorked/Plugin.… or HandWorked/Model.…). The model's own choices that no plug-in test can
// make (a file that root cannot be kept from reading, no folder) stay in frame_model_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "sim/call_format.h"
#include "sim/game_double.h"
#include "sim/game_hash.h"
#include "src/holster/component_scan.h"
#include "src/holster/holster_controller.h"
#include "src/holster/holster_prompts.h"
#include "tests/plugin_and_model/holster_subjects.h"
#include "tests/support/exact_float.h"
#include "tests/support/test_holster.h"

namespace plugin_and_model {
namespace {

using testing_support::exactFloat;
using Lines = std::vector<std::string>;

template <typename Subject>
class HandWorked : public testing::Test {
  protected:
    void TearDown() override { sim::resetGameDouble(); }

    // The file's doings as this subject shows them: the plug-in's loads are not seen on Windows.
    static Lines seen(Lines doings) {
        if (!Subject::seesLoads()) {
            std::erase_if(doings, [](const std::string& d) { return d.starts_with("load "); });
        }
        return doings;
    }

    // Every failure of the case names its subject, and for the model the file to edit.
    testing::ScopedTrace blame{__FILE__, __LINE__, Subject::blame};
    Subject subject;
};

struct SubjectNames {
    template <typename Subject>
    static std::string GetName(int) {
        return std::is_same_v<Subject, PluginSubject> ? "Plugin" : "Model";
    }
};
using Subjects = testing::Types<PluginSubject, ModelSubject>;
TYPED_TEST_SUITE(HandWorked, Subjects, SubjectNames);

std::string load(std::string_view bytes) {
    return "load " + offhand::quoting::quotedText(bytes);
}
std::string save(std::string_view bytes) {
    return "save " + offhand::quoting::quotedText(bytes);
}
std::string id(std::int32_t prompt) {
    return std::to_string(prompt);
}

int countOf(const Lines& lines, std::string_view line) {
    return static_cast<int>(std::ranges::count(lines, line));
}
int callsOf(const Outcome& out, std::string_view native) {
    const std::string opening = std::string(native) + "(";
    return static_cast<int>(std::ranges::count_if(
        out.calls, [&](const std::string& c) { return c.starts_with(opening); }));
}
std::ptrdiff_t positionOf(const Lines& lines, std::string_view line) {
    return std::ranges::find(lines, line) - lines.begin();
}

// Offered: grouped with the horse, enabled and shown; withdrawn: disabled and hidden, with no
// group call. Exactly one of the two for each prompt in each frame.
bool offered(const Outcome& out, std::int32_t prompt) {
    const int shows = countOf(out.calls, "promptSetVisible(" + id(prompt) + ", true)");
    const int hides = countOf(out.calls, "promptSetVisible(" + id(prompt) + ", false)");
    EXPECT_EQ(shows + hides, 1) << "prompt " << prompt;
    EXPECT_EQ(countOf(out.calls, "promptSetEnabled(" + id(prompt) + ", true)"), shows);
    EXPECT_EQ(countOf(out.calls, "promptSetEnabled(" + id(prompt) + ", false)"), hides);
    EXPECT_EQ(countOf(out.calls, "promptSetGroup(" + id(prompt) + ", " + id(horseGroup) + ", 0)"),
              shows);
    return shows == 1;
}

std::string component(std::uint32_t hash) {
    return sim::hashName(hash);
}

// The holster set as the game knows it, written out here on purpose: the plug-in's header and
// the model's copy are each held to these, so that a name, its place or a hash changed in both
// alike still fails. Every name in the order it is hashed, and four of the hashes.
constexpr const char* offHandNames[] = {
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
constexpr std::uint32_t firstOfTheHashes = 0x359EFAD1;
constexpr std::uint32_t secondOfTheHashes = 0xA5A5989B;  // the test holster
constexpr std::uint32_t seventhOfTheHashes = 0xA5A5999C;
constexpr std::uint32_t lastOfTheHashes = 0x7AA0C153;
static_assert(secondOfTheHashes == testing_support::testHolster);

// The set written out above is the plug-in's: a holster changed in the header alone fails here
// first, naming the list to change with it.
TEST(HolsterSet, IsTheOneWrittenOutForTheSharedCases) {
    const std::vector<std::string> header(offhand::offHandComponentNames.begin(),
                                          offhand::offHandComponentNames.end());
    const std::vector<std::string> written(std::begin(offHandNames), std::end(offHandNames));
    EXPECT_EQ(header, written)
        << "offHandNames in tests/plugin_and_model/hand_worked_cases_test.cpp is not "
           "offHandComponentNames of src/holster/component_scan.h: see CONTRIBUTING.md, To "
           "change a holster";
    const auto hash = [](std::size_t at) {
        return static_cast<std::uint32_t>(offhand::offHandComponentHashes.at(at));
    };
    const std::size_t last = offhand::offHandComponentHashes.size() - 1;
    EXPECT_EQ((std::vector<std::uint32_t>{hash(0), hash(1), hash(6), hash(last)}),
              (std::vector<std::uint32_t>{firstOfTheHashes, secondOfTheHashes, seventhOfTheHashes,
                                          lastOfTheHashes}))
        << "the four hashes written out in tests/plugin_and_model/hand_worked_cases_test.cpp are "
           "not the first, second, seventh and last of offHandComponentHashes of "
           "src/holster/component_scan.h: see CONTRIBUTING.md, To change a holster";
}

// ---- Start-up.

// The load, then both prompts in twenty calls, disabled and hidden; the start-up writes nothing.
// The texts come from the plug-in's header here; holster_prompts_test pins them as literals.
TYPED_TEST(HandWorked, StartUpLoadsThenMakesTheTwentyPromptCalls) {
    const Outcome out = this->subject.startUp("2779093147 1 1");
    Lines expected;
    int text = 0;
    for (const auto& [prompt, words] : {std::pair{removeId, offhand::removePromptText},
                                        std::pair{retrieveId, offhand::retrievePromptText}}) {
        const std::string p = id(prompt);
        const Lines one = {
            "promptRegisterBegin()",
            "hashOfName(\"INPUT_SPRINT\")",
            "promptSetControlAction(" + p + ", 0x8FFC75D6(INPUT_SPRINT))",
            std::string("createVarString(10, \"LITERAL_STRING\", \"") + words + "\")",
            "promptSetText(" + p + ", 0x7FF60000000" + std::to_string(text++) + ")",
            "promptSetStandardMode(" + p + ", 1)",
            "promptRegisterEnd(" + p + ")",
            "promptSetEnabled(" + p + ", false)",
            "promptSetVisible(" + p + ", false)"};
        expected.insert(expected.end(), one.begin(), one.end());
    }
    expected.push_back("promptSetPriority(" + id(removeId) + ", 3)");
    expected.push_back("promptSetPriority(" + id(retrieveId) + ", 3)");
    EXPECT_EQ(out.calls, expected);
    EXPECT_EQ(out.doings.size(), expected.size() + (TypeParam::seesLoads() ? 1 : 0));
    EXPECT_EQ(this->seen({out.doings.front()}), this->seen({load("2779093147 1 1")}))
        << "the load comes first";
    EXPECT_EQ(out.after, (Values{2779093147u, true, true}));
    EXPECT_EQ(out.file, "2779093147 1 1");
}

// The field rules of the start-up's load: three fields, the component a 32-bit number that may
// carry a sign (a minus wraps it), each flag 0 or 1; anything after them is not read. Content
// that breaks a rule gives 0, worn, worn; no file leaves the values the start-up begins with.
TYPED_TEST(HandWorked, StartUpReadsEachContentByTheFieldRules) {
    const Values unreadable{0, true, true};
    const struct {
        std::optional<std::string> content;
        Values after;
    } cases[] = {
        {std::nullopt, {0, false, false}},
        {"", unreadable},
        {"   \n\t ", unreadable},
        {" \t\r\n\v\f", unreadable},
        {"0 0 0", {0, false, false}},
        {"2779093147 1 1", {2779093147u, true, true}},
        {"4294967295 1 0", {4294967295u, true, false}},
        {"4294967296 1 1", unreadable},
        {"-4294967296 1 1", unreadable},
        {"99999999999999999999 1 1", unreadable},
        {"99999999999999999999999 0 0", unreadable},
        {"-1 1 1", {4294967295u, true, true}},
        {"-0 0 1", {0, false, true}},
        {"-4294967295 0 0", {1, false, false}},
        {"-4294967295 0 1", {1, false, true}},
        {"123 1", unreadable},
        {"123", unreadable},
        {"123 1 1\nanything at all", {123, true, true}},
        {"123 1 1\nanything 9 9", {123, true, true}},
        {"123 1 1x", {123, true, true}},
        {"123 1 1 7 7", {123, true, true}},
        {"123\n1\n0\n", {123, true, false}},
        {"123\r\n1\r\n0\r\n", {123, true, false}},
        {"\t 123  1\v\f0", {123, true, false}},
        {"+123 +1 -0", {123, true, false}},
        {"00123 01 00", {123, true, false}},
        {"5+1-0", {5, true, false}},
        {"123 2 0", unreadable},
        {"123 10 0", unreadable},
        {"123 -1 0", unreadable},
        {"123 1 99999999999", unreadable},
        {"123 1 4294967297", unreadable},
        {"123 true false", unreadable},
        {"123.5 1 1", unreadable},
        {"0x1A 1 1", unreadable},
        {"abc", unreadable},
        {"+ 1 1 1", unreadable},
        {"- 1 1", unreadable},
        {"\xEF\xBB\xBF"
         "123 1 1",
         unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? "content " + offhand::quoting::quotedText(*c.content) : "no file");
        const Outcome out = this->subject.startUp(c.content);
        EXPECT_EQ(out.after, c.after);
        EXPECT_EQ(out.fileEvents, this->seen(c.content ? Lines{load(*c.content)} : Lines{}));
        EXPECT_EQ(out.calls.size(), 20u) << "the prompts are made whatever the file holds";
        EXPECT_EQ(out.file, c.content) << "the start-up writes nothing";
    }
}

// ---- The offer rule.

// The reach that the offer table and the remove frame are written around: a literal, not
// horseReach, so that a changed reach fails here, naming the distance, until this line is moved
// with it (CONTRIBUTING.md, To change the reach, step 2).
constexpr float pinnedReach = 3.0f;

// Each prompt is offered or withdrawn anew every frame, from the worn flag, whether anything is
// worn in the category and the distance; only a distance greater than the reach withdraws, so
// not a number and minus infinity are within it. The rows at pinnedReach and at the next float
// up pin the reach on purpose; the table itself must stand at the plug-in's reach, so that rows
// flipped to pass around another reach pin nothing and fail.
TYPED_TEST(HandWorked, OffersThePromptThatTheStateAndTheOutfitCallFor) {
    const float at = pinnedReach;
    const float justAbove = std::nextafter(pinnedReach, 2 * pinnedReach);
    const float justWithin = pinnedReach - 0.1f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        bool worn;
        bool wearing;
        float distance;
        bool remove;
        bool retrieve;
    } cases[] = {
        {true, true, 0.0f, true, false},         {true, true, justWithin, true, false},
        {true, true, at, true, false},           {true, true, -inf, true, false},
        {true, true, nan, true, false},          {true, true, justAbove, false, false},
        {true, true, inf, false, false},         {true, false, 1.0f, false, false},
        {true, false, justWithin, false, false}, {true, false, nan, false, false},
        {false, true, 1.0f, false, false},       {false, true, justWithin, false, false},
        {false, true, at, false, false},         {false, false, justWithin, false, true},
        {false, false, at, false, true},         {false, false, nan, false, true},
        {false, false, justAbove, false, false},
    };
    const std::string recipe =
        " (the reach pinned here: pinnedReach " + exactFloat(pinnedReach) + "; horseReach " +
        exactFloat(offhand::horseReach) +
        "; a changed reach: see CONTRIBUTING.md, To change the reach, step 2)";
    // Both sides of the plug-in's own reach stand in the table: a prompt offered at it, and none
    // for the same state at the next float up.
    const auto standsAt = [&](float distance, bool offers) {
        return std::ranges::any_of(cases, [&](const auto& c) {
            return c.worn == c.wearing && c.distance == distance &&
                   (c.remove || c.retrieve) == offers;
        });
    };
    EXPECT_TRUE(standsAt(offhand::horseReach, true) &&
                standsAt(std::nextafter(offhand::horseReach, 2 * offhand::horseReach), false))
        << "the offer table stands around another reach than the plug-in's" << recipe;
    for (const auto& c : cases) {
        SCOPED_TRACE("worn " + std::to_string(c.worn) + " wearing " + std::to_string(c.wearing) +
                     " distance " + exactFloat(c.distance) + recipe);
        this->subject.startUp(c.worn ? "5 1 1" : "5 0 0");
        FrameAnswers answers;
        answers.wearing = c.wearing;
        answers.distance = c.distance;
        for (int frame = 1; frame <= 2; ++frame) {  // nothing is kept of the last decision
            const Outcome out = this->subject.frame(answers);
            EXPECT_EQ(offered(out, removeId), c.remove) << "frame " << frame;
            EXPECT_EQ(offered(out, retrieveId), c.retrieve) << "frame " << frame;
            EXPECT_EQ(countOf(out.calls, "promptHoldCompleted(" + id(removeId) + ", 0)"), 1);
            EXPECT_EQ(countOf(out.calls, "promptHoldCompleted(" + id(retrieveId) + ", 0)"), 1);
        }
    }
}

// ---- The component scan.

// While something is worn in the category, every index below the game's count is asked, with one
// scratch buffer for both of its arguments; the member at the highest index is recorded (the
// file holds 555 before). Each component is held against the names, hashing each anew,
// up to the first that matches, then against the hashes. The scan alone writes nothing.
TYPED_TEST(HandWorked, ScanRecordsTheMemberAtTheHighestIndex) {
    constexpr int names = static_cast<int>(std::size(offHandNames));
    const std::uint32_t first = sim::gameHash(offHandNames[0]);
    const std::uint32_t deer = sim::gameHash("provision_reinforced_offhand_deer");  // the seventh
    const std::uint32_t last = sim::gameHash(offHandNames[names - 1]);
    const std::uint32_t between = 0x359EFAD2;  // between two of the eight: no member
    const struct {
        const char* what;
        std::int32_t count;
        std::vector<std::uint32_t> components;
        std::uint32_t recorded;
        int nameHashes;  // the scan's own hashOfName calls
    } cases[] = {
        {"names at 2 and 5", 6, {0x10, 0x11, first, 0x12, 0x13, last}, last, 4 * names + 1 + names},
        {"a name at 2, a hash at 5",
         7,
         {0x10, 0x11, deer, between, 0x13, lastOfTheHashes, 0x14},
         lastOfTheHashes,
         6 * names + 7},
        {"a hash at 2, the last name at 5",
         7,
         {1, 2, secondOfTheHashes, 4, 5, last, 7},
         last,
         7 * names},
        {"only a hash member", 3, {1, secondOfTheHashes, 3}, secondOfTheHashes, 3 * names},
        {"hashes only", 2, {firstOfTheHashes, seventhOfTheHashes}, seventhOfTheHashes, 2 * names},
        {"a name first, nothing after", 2, {first, between}, first, 1 + names},
        {"between two hashes, no member", 1, {between}, 555, names},
        {"no member at all", 3, {1, 2, 3}, 555, 3 * names},
        {"past the game's list, 0", 3, {deer}, deer, 7 + names + names},
        {"count 0", 0, {deer}, 555, 0},
        {"count -1", -1, {deer}, 555, 0},
        {"count -3", -3, {deer}, 555, 0},
        {"the least count", std::numeric_limits<std::int32_t>::min(), {deer}, 555, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        this->subject.startUp("555 1 1");
        FrameAnswers answers;
        answers.wearing = true;
        answers.count = c.count;
        answers.components = c.components;
        const Outcome out = this->subject.frame(answers);
        EXPECT_EQ(out.after.component, c.recorded);
        // Outside the scan the frame hashes "holsters_left" once, in its sample.
        EXPECT_EQ(callsOf(out, "hashOfName"), 1 + c.nameHashes);
        EXPECT_EQ(callsOf(out, "componentCount"), 1);
        const int indices = std::max(c.count, 0);
        EXPECT_EQ(callsOf(out, "componentAtIndex"), indices);
        for (int i = 0; i < indices; ++i) {
            EXPECT_EQ(countOf(out.calls, "componentAtIndex(" + id(ped) + ", " + std::to_string(i) +
                                             ", 1, &scratch, &scratch)"),
                      1)
                << "index " << i;
        }
        EXPECT_EQ(out.scratchBuffers, indices > 0 ? 1 : 0) << "one buffer for every index";
        EXPECT_EQ(out.fileEvents, Lines{}) << "the scan alone writes nothing";
    }
}

TYPED_TEST(HandWorked, ScanAsksNothingWhileNothingOfTheCategoryIsWorn) {
    this->subject.startUp("555 1 1");
    FrameAnswers answers;
    answers.count = 2;
    answers.components = {sim::gameHash(offHandNames[0]), secondOfTheHashes};
    const Outcome out = this->subject.frame(answers);
    EXPECT_EQ(callsOf(out, "componentCount"), 0);
    EXPECT_EQ(callsOf(out, "componentAtIndex"), 0);
    EXPECT_EQ(out.after.component, 555u);
}

// ---- Completions.

// The remove completes first, then the retrieve asked after the whole removal reads the file
// the removal wrote and puts the holster back: the frame ends worn, with nothing kept off, and
// the next frame has nothing to write. Alike whether the remove was offered or both withdrawn.
TYPED_TEST(HandWorked, BothCompletionsInOneFrameEndWorn) {
    const std::uint32_t holster = testing_support::testHolster;
    for (const float distance : {0.0f, 10.0f}) {
        SCOPED_TRACE("distance " + exactFloat(distance));
        this->subject.startUp("2779093147 1 1");
        FrameAnswers answers;
        answers.wearing = true;
        answers.distance = distance;
        answers.removeCompleted = true;
        answers.retrieveCompleted = true;
        const Outcome out = this->subject.frame(answers);

        EXPECT_EQ(offered(out, removeId), distance == 0.0f);
        EXPECT_EQ(out.after, (Values{holster, true, true}));
        EXPECT_EQ(out.fileEvents, this->seen({save("2779093147 0 1"), load("2779093147 0 1"),
                                              save("2779093147 1 1")}));
        EXPECT_EQ(out.file, "2779093147 1 1");
        const std::string removal =
            "removeOutfitItem(" + id(ped) + ", " + component(holster) + ", 0, 0)";
        const std::string putBack =
            "applyOutfitItem(" + id(ped) + ", " + component(holster) + ", 0, 0, 0)";
        EXPECT_EQ(countOf(out.calls, removal), 1);
        EXPECT_EQ(countOf(out.calls, putBack), 1);
        EXPECT_EQ(callsOf(out, "stripCategory"), 0) << "the frame ends worn: nothing is kept off";
        const std::string retrieveAsked = "promptHoldCompleted(" + id(retrieveId) + ", 0)";
        const std::string firstFinish = "finishOutfitChange(" + id(ped) + ")";
        EXPECT_LT(positionOf(out.doings, removal), positionOf(out.doings, firstFinish));
        EXPECT_LT(positionOf(out.doings, firstFinish), positionOf(out.doings, retrieveAsked));
        EXPECT_LT(positionOf(out.doings, retrieveAsked), positionOf(out.doings, putBack));
        if (TypeParam::seesLoads()) {
            EXPECT_LT(positionOf(out.doings, retrieveAsked),
                      positionOf(out.doings, load("2779093147 0 1")));
        }

        const Outcome next = this->subject.frame(FrameAnswers{});
        EXPECT_EQ(next.fileEvents, Lines{}) << "the next frame writes nothing";
    }
}

// The retrieve reads the file again and takes the component from it; a file that cannot be
// read, or none, leaves the values in memory (unlike the start-up's load, which gives 0), and
// the retrieve puts back the component it remembers and saves.
TYPED_TEST(HandWorked, RetrieveTakesTheFilesComponentOrKeepsItsOwn) {
    const struct {
        const char* what;
        std::optional<std::string> edited;  // the file's content at the retrieve
        Values after;
    } cases[] = {
        {"unreadable file", "abc", {77, true, false}},
        {"other unreadable file", "garbage", {77, true, false}},
        {"empty file", "", {77, true, false}},
        {"no file", std::nullopt, {77, true, false}},
        {"another component", "42 0 1", {42, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        this->subject.startUp("77 0 0");
        this->subject.editFile(c.edited);
        FrameAnswers answers;
        answers.retrieveCompleted = true;
        const Outcome out = this->subject.frame(answers);
        const std::string saved =
            std::to_string(c.after.component) + " 1 " + (c.after.previous ? "1" : "0");
        EXPECT_EQ(out.after, c.after);
        EXPECT_EQ(countOf(out.calls, "applyOutfitItem(" + id(ped) + ", " +
                                         component(c.after.component) + ", 0, 0, 0)"),
                  1);
        EXPECT_EQ(out.fileEvents,
                  this->seen(c.edited ? Lines{load(*c.edited), save(saved)} : Lines{save(saved)}));
        EXPECT_EQ(out.file, saved);
    }
}

// ---- Whole frames, every call in its order, in the trace's words.

std::string quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The frame's sample: the player and the horse where the world has them, each coordinate in its
// place; the distance is the game's answer.
Lines sample() {
    const std::string p = id(ped);
    return {"playerPed()",
            "playerHorse(0)",
            "entityCoords(" + p + ", 1, 0)",
            "entityCoords(" + id(horse) + ", 1, 0)",
            "distanceBetweenCoords(20, -2, 0.25, 10, 4, -0.5, 0)",
            "promptGroupOfEntity(" + id(horse) + ")",
            "hashOfName(\"holsters_left\")",
            "isWearingCategory(" + p + ", 0xB6B6122D(holsters_left))",
            "variationRefreshBlocked()"};
}
Lines offer(std::int32_t prompt) {
    return {"promptSetGroup(" + id(prompt) + ", " + id(horseGroup) + ", 0)",
            "promptSetEnabled(" + id(prompt) + ", true)",
            "promptSetVisible(" + id(prompt) + ", true)"};
}
Lines withdraw(std::int32_t prompt) {
    return {"promptSetEnabled(" + id(prompt) + ", false)",
            "promptSetVisible(" + id(prompt) + ", false)"};
}
Lines completed(std::int32_t prompt) {
    return {"promptHoldCompleted(" + id(prompt) + ", 0)"};
}
Lines clip(const char* dictionary, const char* name, bool requested) {
    Lines calls = {"animDictExists(" + quoted(dictionary) + ")"};
    if (requested) {
        calls.push_back("requestAnimDict(" + quoted(dictionary) + ")");
    }
    calls.push_back("playerPed()");
    calls.push_back("playAnim(" + id(ped) + ", " + quoted(dictionary) + ", " + quoted(name) +
                    ", 1, 1, 1000, 1, 1, 0, 0, 0, 0, 0)");
    return calls;
}
Lines unlock(bool on) {
    return {"hashOfName(\"SP_WEAPON_DUALWIELD\")",
            std::string("setUnlocked(0xF4120C76(SP_WEAPON_DUALWIELD), ") + (on ? "true" : "false") +
                ")"};
}
Lines refresh() {
    return {"updatePedVariation(" + id(ped) + ", 0, 1, 1, 1, 0)"};
}
Lines finish() {
    return {"finishOutfitChange(" + id(ped) + ")"};
}
// Keep removed; the unlock is switched off only when nothing of the category was worn.
Lines keepRemoved(bool wasWearing) {
    return join({wasWearing ? Lines{} : unlock(false),
                 {"hashOfName(\"holsters_left\")", "playerPed()",
                  "stripCategory(" + id(ped) + ", 0xB6B6122D(holsters_left), 0, 0)"},
                 refresh(),
                 finish()});
}

// Within reach (half a metre inside pinnedReach), wearing a member known only by its hash: the
// scan hashes every name, the remove is offered and completes; the file is saved before the outfit
// change is finished, and the removal's frame already keeps the holster off.
TYPED_TEST(HandWorked, RemoveFrameMakesEveryCallInOrder) {
    const std::uint32_t holster = testing_support::testHolster;
    this->subject.startUp("2779093147 1 1");
    FrameAnswers answers;
    answers.distance = pinnedReach - 0.5f;
    answers.wearing = true;
    answers.count = 1;
    answers.components = {holster};
    answers.removeCompleted = true;
    const Outcome out = this->subject.frame(answers);

    Lines scan = {"componentCount(" + id(ped) + ")",
                  "componentAtIndex(" + id(ped) + ", 0, 1, &scratch, &scratch)"};
    for (const char* name : offHandNames) {
        scan.push_back("hashOfName(" + quoted(name) + ")");
    }
    const Lines expected =
        join({sample(),
              scan,
              offer(removeId),
              withdraw(retrieveId),
              completed(removeId),
              clip(offhand::removeClipDictionary, offhand::removeClipName, true),
              {"removeOutfitItem(" + id(ped) + ", " + component(holster) + ", 0, 0)",
               "afterItemRemoved(" + id(ped) + ", 0)"},
              unlock(false),
              refresh(),
              {save("2779093147 0 1")},
              finish(),
              completed(retrieveId),
              keepRemoved(true)});
    EXPECT_EQ(out.doings, expected);
    EXPECT_EQ(out.after, (Values{holster, false, true}));
    EXPECT_EQ(out.file, "2779093147 0 1");
}

// The retrieve re-reads the file first; a missing dictionary is not requested and a blocked
// refresh skips only the variation update. Not wearing the category, the scan is not asked.
TYPED_TEST(HandWorked, RetrieveFrameWithAMissingDictionaryAndABlockedRefresh) {
    this->subject.startUp("123 0 0");
    FrameAnswers answers;
    answers.distance = 1.0f;
    answers.refreshBlocked = true;
    answers.count = 4;
    answers.dictionaries = false;
    answers.retrieveCompleted = true;
    const Outcome out = this->subject.frame(answers);

    const Lines expected =
        join({sample(),
              withdraw(removeId),
              offer(retrieveId),
              completed(removeId),
              completed(retrieveId),
              {load("123 0 0")},
              clip(offhand::retrieveClipDictionary, offhand::retrieveClipName, false),
              {"applyOutfitItem(" + id(ped) + ", 0x7B, 0, 0, 0)"},
              unlock(true),
              {save("123 1 0")},
              finish()});
    EXPECT_EQ(out.doings, this->seen(expected));
    EXPECT_EQ(out.after, (Values{123, true, false}));
}

// No file: the start-up's values, removed, are kept from the first frame on, far from the horse
// and wearing nothing; there is nothing to synchronise, so no file is made.
TYPED_TEST(HandWorked, NoFileAtStartKeepsTheHolsterRemovedFromTheFirstFrame) {
    this->subject.startUp(std::nullopt);
    const Outcome out = this->subject.frame(FrameAnswers{});
    const Lines expected = join({sample(), withdraw(removeId), withdraw(retrieveId),
                                 completed(removeId), completed(retrieveId), keepRemoved(false)});
    EXPECT_EQ(out.doings, expected);
    EXPECT_EQ(out.after, (Values{0, false, false}));
    EXPECT_EQ(out.file, std::nullopt);
}

}  // namespace
}  // namespace plugin_and_model
