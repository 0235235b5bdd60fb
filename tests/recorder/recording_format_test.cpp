// The recording's values as text: what the recorder writes reads back to the same slots and
// answers, and what it never writes is refused.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "src/host/native_invoke.h"
#include "src/recorder/recording_format.h"

namespace {

using namespace offhand;
using namespace offhand::recording;

// Gives a call's text after the native's name, so the strings expected below begin at the first
// argument, or at "=" where there is none. nativeCallOf first turns the raw slots and the result
// into the call that writeCallTail takes.
std::string tail(const NativeInfo& native, std::span<const std::uint64_t> slots,
                 const std::uint64_t* result) {
    char buffer[512];
    TextOut out(buffer, sizeof buffer);
    writeCallTail(out, nativeCallOf(native.hash, slots, result));
    // TextOut drops what does not fit; without this check a shortened text would show up only as a
    // puzzling mismatch.
    EXPECT_FALSE(out.overflowed());
    return std::string(out.text());
}

std::uint64_t floatSlot(float value) {
    return argSlot(value);
}

TEST(RecordingFormat, CallTailsAsTheNoteShowsThem) {
    const char* holsters = "holsters_left";
    const char* quoted = "a \"b\" \\ \n\x7F\xE9";
    // Only the addresses of these two count, not their values: the writer numbers buffers by
    // address, so scratch twice gives &1 &1 and scratch then other gives &1 &2.
    std::uint64_t scratch = 0;
    std::uint64_t other = 0;
    const std::uint64_t coords[] = {argSlot(Entity{257}), 1, 0};
    const std::uint64_t position[] = {floatSlot(30.f), floatSlot(0.f), floatSlot(-0.5f)};
    const std::uint64_t hashAnswer[] = {0xFFFFFFFF9B9A0B47, 0, 0};  // high bytes not read
    // The low four bytes are read and written as the number they hold, so this is 7 and not 1; the
    // 7 in the upper half plays no part.
    const std::uint64_t boolAnswer[] = {0x0000000700000007, 0, 0};
    const std::uint64_t textAnswer[] = {0x8000000000000001, 0, 0};
    const std::uint64_t negative[] = {0xFFFFFFFE, 0, 0};
    const std::uint64_t nothing[] = {0, 0, 0};
    const std::uint64_t hashArgs[] = {argSlot(holsters)};
    const std::uint64_t quotedArgs[] = {argSlot(quoted)};
    const std::uint64_t scan[] = {argSlot(Entity{-2}), argSlot(std::int32_t{-1}), 0,
                                  argSlot(&scratch), argSlot(&scratch)};
    const std::uint64_t twoBuffers[] = {1, 2, 0, argSlot(&scratch), argSlot(&other)};
    const std::uint64_t enabled[] = {argSlot(HoldPrompt{1001}), argSlot(true)};
    const std::uint64_t unlock[] = {argSlot(Hash{0xA5A5989B}), argSlot(false)};
    // Reals that a fixed number of decimals would spoil: 1e-40 is below the smallest normal float,
    // 0.1f must come out as 0.1 and not 0.100000001, and the NaN keeps its payload because its
    // bits are written, here 0x7FC00001.
    const std::uint64_t distance[] = {floatSlot(1e-40f),
                                      floatSlot(-std::numeric_limits<float>::infinity()),
                                      floatSlot(std::bit_cast<float>(0x7FC00001u)),
                                      floatSlot(3.f),
                                      floatSlot(29.75f),
                                      floatSlot(0.1f),
                                      0};
    const std::uint64_t distanceAnswer[] = {argSlot(3.004f), 0, 0};
    // The first slot has bits above the low 32, where -1 would be 0x00000000FFFFFFFF, and the
    // second is neither 0 nor 1 for a boolean. Both are therefore written raw, in sixteen digits,
    // so that nothing of the slot is lost.
    const std::uint64_t notExtended[] = {0xFFFFFFFFFFFFFFFF, 2};  // never pushed by the plug-in

    struct Case {
        const char* what;
        std::string written;
        const char* expected;
    } cases[] = {
        {"position", tail(natives::entityCoords, coords, position), "257 1 0 = 30 0 -0.5"},
        {"string and hash answer", tail(natives::hashOfName, hashArgs, hashAnswer),
         "\"holsters_left\" = 0x9B9A0B47"},
        {"escapes", tail(natives::hashOfName, quotedArgs, hashAnswer),
         "\"a \\\"b\\\" \\\\ \\x0A\\x7F\\xE9\" = 0x9B9A0B47"},
        {"no arguments, a boolean answer as read",
         tail(natives::variationRefreshBlocked, {}, boolAnswer), "= 7"},
        {"one scratch slot twice", tail(natives::componentAtIndex, scan, hashAnswer),
         "-2 -1 0 &1 &1 = 0x9B9A0B47"},
        {"two scratch slots", tail(natives::componentAtIndex, twoBuffers, nothing),
         "1 2 0 &1 &2 = 0x00000000"},
        {"no answer", tail(natives::promptSetEnabled, enabled, nothing), "1001 1"},
        {"hash and false", tail(natives::setUnlocked, unlock, nothing), "0xA5A5989B 0"},
        {"reals", tail(natives::distanceBetweenCoords, distance, distanceAnswer),
         "1e-40 -inf nan:0x7FC00001 3 29.75 0.1 0 = 3.004"},
        {"text answer", tail(natives::createVarString, {}, textAnswer), "= 0x8000000000000001"},
        {"negative count", tail(natives::componentCount, {}, negative), "= -2"},
        {"slots a kind cannot hold, raw", tail(natives::promptSetEnabled, notExtended, nothing),
         "0xFFFFFFFFFFFFFFFF 0x0000000000000002"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.written, c.expected) << c.what;
    }
}

// Goes from text to call and back. Comparing the whole line, not the values alone, holds the
// writer to the spelling that was read, such as 0x00000000 for a zero hash.
TEST(RecordingFormat, WrittenLinesReadBackToTheSameCall) {
    const char* lines[] = {
        "entityCoords 257 1 0 = 30 0 -0.5",
        "hashOfName \"a \\\"b\\\" \\\\ \\x0A\\x7F\\xE9\" = 0x9B9A0B47",
        "variationRefreshBlocked = 7",
        "componentAtIndex -2 -1 0 &1 &1 = 0x9B9A0B47",
        "componentAtIndex 1 2 0 &1 &2 = 0x00000000",
        "promptSetEnabled 1001 1",
        "setUnlocked 0xA5A5989B 0",
        "distanceBetweenCoords 1e-40 -inf nan:0x7FC00001 3 29.75 0.1 0 = 3.004",
        "createVarString 10 \"LITERAL_STRING\" \"Remove Off-Hand\" = 0x8000000000000001",
        "componentCount 257 = -2",
        "promptSetEnabled 0xFFFFFFFFFFFFFFFF 0x0000000000000002",
        "promptGroupOfEntity -2147483648 = 2147483647",
    };
    for (const char* line : lines) {
        const auto call = readCallLine(line);
        ASSERT_TRUE(call.has_value()) << line;
        char buffer[512];
        TextOut out(buffer, sizeof buffer);
        out.put(call->info()->name);
        out.put(' ');
        writeCallTail(out, *call);
        EXPECT_EQ(out.text(), line);
    }
    // A reader and a writer with the same slip would still agree on the text, so these look at the
    // slots themselves. The third real, -0.5, must be its float bits, 0xBF000000, with zero above
    // them.
    const auto coords = readCallLine("entityCoords 257 1 0 = 30 0 -0.5");
    ASSERT_TRUE(coords.has_value());
    EXPECT_EQ(coords->answer[2], std::bit_cast<std::uint32_t>(-0.5f));
    const auto count = readCallLine("componentCount 257 = -2");
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(count->answer[0], 0xFFFFFFFEu);  // as the game's four bytes, zero above
    EXPECT_EQ(count->args.at(0), 257u);
}

// recordedSlot replaces a buffer's address by the place of its first use, counted from 1, so the
// recorded value does not depend on where a buffer lay in memory.
TEST(RecordingFormat, BuffersAreNumberedByFirstUseAndStringsStandBesideTheirSlots) {
    using K = NativeKind;
    constexpr K params[] = {K::buffer, K::integer, K::buffer, K::buffer, K::string, K::buffer};
    constexpr std::uint64_t pushed[] = {0xA0, 5, 0xB0, 0xA0, 0x1234, 0xC0};
    std::vector<std::uint64_t> recorded;
    for (std::size_t i = 0; i < std::size(pushed); ++i) {
        recorded.push_back(recordedSlot(params, pushed, i, argumentForm(params[i])));
    }
    // 0xA0 comes first and is 1, 0xB0 is 2, the second 0xA0 is 1 again and 0xC0 is 3. The integer
    // 5 passes unchanged and takes no number, and the string's slot is 0.
    EXPECT_EQ(recorded, (std::vector<std::uint64_t>{1, 5, 2, 1, 0, 3}));
}

// Every kind through the one codec, as an argument and as an answer: the bytes it gives, and
// the same slot and answer read back from them.
TEST(RecordingFormat, EveryKindWrittenAndReadBack) {
    using K = NativeKind;
    // The two halves of a row are tested apart: a buffer has only an argument, a position only an
    // answer, and none has neither. Integer and boolean share the answer bits 0xFFFFFFFF, which
    // give -1 for the one and 4294967295 for the other.
    struct Row {
        K kind;
        std::uint64_t slot;      // as an argument (a buffer by its number, a string by `text`)
        const char* text;        // the string's text
        const char* argument;    // what the argument gives; null: no argument has this kind
        AnswerSlots answer;      // as the plug-in reads it
        const char* answerText;  // what the answer gives; null: no answer is read
    } rows[] = {
        {K::entity, 0xFFFFFFFE, "", "-2", {0x00000101, 0, 0}, "257"},
        {K::hash, 0x9B9A0B47, "", "0x9B9A0B47", {0x0000ABCD, 0, 0}, "0x0000ABCD"},
        {K::prompt, 1001, "", "1001", {0x80000000, 0, 0}, "-2147483648"},
        {K::group, 0x303, "", "771", {0x7FFFFFFF, 0, 0}, "2147483647"},
        {K::integer, 0, "", "0", {0xFFFFFFFF, 0, 0}, "-1"},
        {K::boolean, 1, "", "1", {0xFFFFFFFF, 0, 0}, "4294967295"},
        {K::real, argSlot(-0.5f), "", "-0.5", {argSlot(3.004f), 0, 0}, "3.004"},
        {K::string, 0, "a\"b\x01", "\"a\\\"b\\x01\"", {}, nullptr},
        {K::buffer, 2, "", "&2", {}, nullptr},
        {K::rawSlot,
         0x8000000000000001,
         "",
         "0x8000000000000001",
         {0x00007FF600000000, 0, 0},
         "0x00007FF600000000"},
        {K::position, 0, "", nullptr, {argSlot(30.f), argSlot(0.f), argSlot(-0.5f)}, "30 0 -0.5"},
        {K::none, 0, "", nullptr, {}, nullptr},
    };
    // Rests on none being the last kind and the kinds counting up from 0: a kind added before it
    // makes this fail until it has a row.
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(K::none) + 1) << "a row for every kind";
    for (const Row& row : rows) {
        const auto kind = static_cast<int>(row.kind);
        char buffer[128];
        TextOut out(buffer, sizeof buffer);
        const ValueForm argument = argumentForm(row.kind);
        // No row expects 0xFFFF or the text "left", so a reader that reports success without
        // storing anything is caught. A string's slot must be set to 0.
        std::uint64_t slot = 0xFFFF;
        std::string text = "left";
        if (row.argument != nullptr) {
            writeArgument(out, argument, row.slot, row.text);
            EXPECT_EQ(out.text(), row.argument) << "argument of kind " << kind;
            std::string_view in = out.text();
            EXPECT_TRUE(readArgument(in, argument, slot, text)) << "argument of kind " << kind;
            EXPECT_TRUE(in.empty());
            EXPECT_EQ(slot, row.slot) << "argument of kind " << kind;
            if (argument == ValueForm::text) {
                EXPECT_EQ(text, row.text);
            }
        } else {
            // A bare 0 would read for a number kind, so the refusal here comes from the kind's
            // form and not from bad text.
            std::string_view in = "0";
            EXPECT_FALSE(readArgument(in, argument, slot, text)) << "argument of kind " << kind;
        }
        // Only now, as the view read above looks into the same buffer.
        out.clear();
        const ValueForm answer = answerForm(row.kind);
        EXPECT_EQ(hasAnswer(row.kind), row.answerText != nullptr) << "answer of kind " << kind;
        if (row.answerText != nullptr) {
            writeAnswer(out, answer, row.answer);
            EXPECT_EQ(out.text(), row.answerText) << "answer of kind " << kind;
            std::string_view in = out.text();
            // All three slots are compared, so a one-value answer must leave the other two at
            // zero.
            EXPECT_EQ(readAnswer(in, answer), row.answer) << "answer of kind " << kind;
            EXPECT_TRUE(in.empty());
        }
    }
}

// Holds the reader to the writer's spelling. A slot with two accepted spellings could be read and
// written back as a different line, so 1 for a boolean is refused in raw form although its value
// is plain.
TEST(RecordingFormat, RefusesWhatTheRecorderNeverWrites) {
    // Among the lines without a note of their own, &0 fails because buffer numbers begin at 1, and
    // the 1 in a buffer's place because it lacks the &.
    const char* lines[] = {
        "",
        "nosuchNative 1",
        "componentCount",                            // answer missing
        "componentCount 257 =",                      // answer empty
        "componentCount 257 = 1 2",                  // too much
        "componentCount 257  = 1",                   // double space
        "componentCount 257 = 1 ",                   // trailing space
        "componentCount +257 = 1",                   // sign written only as '-'
        "componentCount 4294967295 = 1",             // beyond 32 bits
        "hashOfName \"x = 0x00000001",               // no closing quote
        "hashOfName \"\\q\" = 0x00000001",           // unknown escape
        "hashOfName \"\\x4\" = 0x00000001",          // short escape
        "hashOfName \"tab\there\" = 0x00000001",     // control byte not escaped
        "hashOfName \"x\" = 0x1",                    // hash of fewer digits
        "hashOfName \"x\" = 0xabcdef01",             // lower-case hex
        "promptSetEnabled 1001 2",                   // a boolean argument is 0 or 1 (else raw)
        "promptSetEnabled 1001 0x0000000000000001",  // raw only where the kind cannot hold it
        "promptSetEnabled 1001 1 = 1",               // no answer for this native
        "promptSetEnabled 1001 1 ",                  // trailing space where no answer follows
        "componentAtIndex 1 2 0 &0 &1 = 0x00000000",
        "componentAtIndex 1 2 0 1 &1 = 0x00000000",
        "distanceBetweenCoords 1 2 3 4 5 nan 0 = 1",    // a NaN carries its bits
        "distanceBetweenCoords 1 2 3 4 5 0x1p3 0 = 1",  // no hexadecimal reals
        "distanceBetweenCoords 1 2 3 4 5 infinity 0 = 1",
        "distanceBetweenCoords 1 2 3 4 5 nan:0x3F800000 0 = 1",  // not a NaN's bits
        "entityCoords 257 1 0 = 30 0",                           // a position has three reals
        "variationRefreshBlocked = -1",                          // boolean answers are unsigned
    };
    for (const char* line : lines) {
        EXPECT_FALSE(readCallLine(line).has_value()) << line;
    }
}

TEST(RecordingFormat, TextOutDropsWhatDoesNotFitAndSaysSo) {
    char buffer[8];
    TextOut out(buffer, sizeof buffer);
    out.put("wait 0\n");
    EXPECT_FALSE(out.overflowed());
    // The first text took 7 of the 8 bytes. The 4 of this one do not fit and are dropped whole:
    // not even the s goes in, so no part of a piece is left behind.
    out.put("same");
    EXPECT_TRUE(out.overflowed());
    EXPECT_EQ(out.text(), "wait 0\n");
    out.clear();
    writeQuoted(out, "\x01\x02");  // 10 bytes written: does not fit
    EXPECT_TRUE(out.overflowed());
}

}  // namespace
