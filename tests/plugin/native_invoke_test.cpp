// Argument slots and result reading of native calls, through the game double's host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "sim/game_double.h"
#include "src/host/game_natives.h"
#include "tests/support/trace_view.h"

namespace {

using namespace offhand;
using testing_support::nativeHash;

// One row of the table: slot is what argSlot produced, expected the literal 64-bit value, and what
// names the row when they differ.
struct SlotCase {
    const char* what;
    std::uint64_t slot;
    std::uint64_t expected;
};

// The pointer's own eight bytes, as the host reads an address from its slot.
std::uint64_t addressBytes(const void* pointer) {
    std::uint64_t bytes;
    // A pointer of another size would make the copy below read too much or leave part of bytes
    // unset, so such a build stops here.
    static_assert(sizeof pointer == sizeof bytes);
    std::memcpy(&bytes, &pointer, sizeof bytes);
    return bytes;
}

// Values of 32 bits or fewer sit in the low half with the upper half zero: -1 becomes
// 0x00000000FFFFFFFF, not sixteen F digits. A float keeps its own bit pattern, so 1.0f is
// 0x3F800000 and not the bits of a double. Game text and addresses fill the whole slot.
TEST(ArgumentSlots, EncodeEveryKindAsTheHostExpects) {
    const char* text = "holsters_left";
    std::uint64_t buffer = 0;
    const SlotCase cases[] = {
        {"int zero", argSlot(std::int32_t{0}), 0},
        {"negative int is zero-extended", argSlot(std::int32_t{-1}), 0x00000000FFFFFFFF},
        {"lowest int", argSlot(std::numeric_limits<std::int32_t>::min()), 0x0000000080000000},
        {"hash with the top bit set", argSlot(Hash{0xA5A5989B}), 0x00000000A5A5989B},
        {"negative entity handle", argSlot(Entity{-2}), 0x00000000FFFFFFFE},
        {"negative prompt id", argSlot(HoldPrompt{-7}), 0x00000000FFFFFFF9},
        {"negative group id", argSlot(PromptGroup{-1}), 0x00000000FFFFFFFF},
        {"true", argSlot(true), 1},
        {"false", argSlot(false), 0},
        {"float one, not widened", argSlot(1.0f), 0x000000003F800000},
        {"negative float keeps its sign bit in the low half", argSlot(-1.5f), 0x00000000BFC00000},
        {"negative zero", argSlot(-0.0f), 0x0000000080000000},
        {"64-bit game text unchanged", argSlot(GameText{0xFFFFFFFF00000001}), 0xFFFFFFFF00000001},
        {"string address whole", argSlot(text), addressBytes(text)},
        {"buffer address whole", argSlot(&buffer), addressBytes(&buffer)},
    };
    for (const SlotCase& c : cases) {
        EXPECT_EQ(c.slot, c.expected) << c.what;
    }
}

class NativeCallTest : public testing::Test {
  protected:
    void SetUp() override { sim::resetGameDouble(); }
    void TearDown() override { sim::resetGameDouble(); }

    // Every call made from now on gets these result slots.
    void answerWith(sim::ResultSlots slots) {
        // The lambda keeps its own copy of the slots, because calls come after answerWith has
        // returned. It ignores which native is called, and a later answerWith replaces it.
        sim::gameDouble().world.forceResult = [slots](const sim::HostCall&) { return slots; };
    }
};

TEST_F(NativeCallTest, PushesEveryArgumentInOrderBetweenInitAndCall) {
    std::uint64_t scratch = 0;
    componentAtIndex(Entity{-3}, 7, 1, &scratch, &scratch);
    playAnim(Entity{257}, "dict", "clip", 1.0f, 0.5f, 1000, 1, 2.0f, 0, 0, 0, 0, -1);

    const auto& trace = sim::gameDouble().trace;
    // An assertion that ends the test, since the lines below index both entries.
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].hash, nativeHash("componentAtIndex"));
    const auto address = reinterpret_cast<std::uintptr_t>(&scratch);
    EXPECT_THAT(trace[0].args, testing::ElementsAre(0xFFFFFFFD, 7, 1, address, address));
    EXPECT_EQ(trace[1].hash, 0xEA47FE3719165B94);
    // The two wildcards are the string addresses, whose text is checked through strings below. The
    // floats 1, 0.5 and 2 arrive as bit patterns, and the final -1 as 0xFFFFFFFF.
    EXPECT_THAT(trace[1].args,
                testing::ElementsAre(257, testing::_, testing::_, 0x3F800000, 0x3F000000, 1000, 1,
                                     0x40000000, 0, 0, 0, 0, 0xFFFFFFFF));
    // One entry for each of the thirteen arguments, empty where the argument is no string, so
    // positions match those in args.
    EXPECT_THAT(trace[1].strings,
                testing::ElementsAre("", "dict", "clip", "", "", "", "", "", "", "", "", "", ""));
}

TEST_F(NativeCallTest, ReadsThirtyTwoBitResultsFromTheFirstFourBytesOnly) {
    answerWith({0xFFFFFFFFFFFFFFFE, 0, 0});
    EXPECT_EQ(componentCount(Entity{1}), -2) << "counts are signed";
    // The upper half differs from a plain extension of the lower one, so a read that let it in
    // would not give this hash.
    answerWith({0x12345678A5A5989B, 0, 0});
    EXPECT_EQ(hashOfName("x"), Hash{0xA5A5989B});
    answerWith({0xFFFFFFFF80000001, 0, 0});
    EXPECT_EQ(playerPed(), Entity{static_cast<std::int32_t>(0x80000001)});
    EXPECT_EQ(promptRegisterBegin(), HoldPrompt{static_cast<std::int32_t>(0x80000001)});
    EXPECT_EQ(promptGroupOfEntity(Entity{1}), PromptGroup{static_cast<std::int32_t>(0x80000001)});
}

TEST_F(NativeCallTest, ReadsTruthAsAnyNonzeroLowWord) {
    // The second case sets only bytes beyond the four of the result.
    const std::pair<std::uint64_t, bool> cases[] = {
        {0x0000000000000000, false}, {0xFFFFFFFF00000000, false}, {0x0000000000000001, true},
        {0x0000000000000002, true},  {0x0000000080000000, true},
    };
    // 2 rules out a comparison with 1, and 0x80000000, negative as a signed number, rules out a
    // test for greater than zero.
    for (const auto& [slot, truth] : cases) {
        answerWith({slot, 0, 0});
        EXPECT_EQ(isWearingCategory(Entity{1}, Hash{2}), truth) << std::hex << slot;
        EXPECT_EQ(promptHoldCompleted(HoldPrompt{1}, 0), truth) << std::hex << slot;
    }
}

TEST_F(NativeCallTest, ReadsFloatsPositionsAndSixtyFourBitValues) {
    answerWith({0xFFFFFFFF40400000, 0, 0});
    EXPECT_EQ(distanceBetweenCoords(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0), 3.0f);
    // The low word 0x7FC00000 is a quiet NaN, which equals nothing, itself included; hence isnan
    // instead of EXPECT_EQ.
    answerWith({0xDEADBEEF7FC00000, 0, 0});
    EXPECT_TRUE(std::isnan(distanceBetweenCoords(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0)));

    // Each coordinate has a slot of its own and uses its low four bytes: 0x3F800000 is 1,
    // 0xC0000000 is -2 and 0x40A00000 is 5. The upper halves are filler that must not show.
    answerWith({0xDEADBEEF3F800000, 0xDEADBEEFC0000000, 0xDEADBEEF40A00000});
    const Position p = entityCoords(Entity{1}, 1, 0);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, -2.0f);
    EXPECT_EQ(p.z, 5.0f);

    // Bits 63 and 0 are both set, so a result cut to 32 bits would come back as 1 and fail.
    answerWith({0x8000000000000001, 0, 0});
    EXPECT_EQ(createVarString(10, "LITERAL_STRING", "x"), GameText{0x8000000000000001});
}

}  // namespace
