// The one quoting of texts: what the writer writes the reader reads back as it was, in both
// spellings, each escape is the bytes the table gives, and a text that the writer could not
// have written is a fault, named, never a guess.
#include "src/recorder/quoted_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using offhand::quoting::quotedText;
using offhand::quoting::readQuotedText;
using offhand::quoting::Spelling;
using Fault = offhand::quoting::QuotedTextRead::Fault;

constexpr Spelling spellings[] = {Spelling::readable, Spelling::recording};

void expectReadsBack(const std::string& text) {
    for (const Spelling spelling : spellings) {
        const std::string written = quotedText(text, spelling);
        const auto read = readQuotedText(written, 0, spelling);
        EXPECT_EQ(read.fault, Fault::none) << written;
        EXPECT_EQ(read.text, text) << written;
        EXPECT_EQ(read.end, written.size()) << written;
    }
}

TEST(QuotedText, EveryByteReadsBackAloneAndBetweenOthers) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        expectReadsBack(std::string(1, c));
        expectReadsBack("a" + std::string(1, c) + "\\" + std::string(2, c) + "\"");
    }
}

TEST(QuotedText, RandomTextsReadBack) {
    std::mt19937 random(16);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 2000; ++i) {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : text) {
            c = static_cast<char>(byte(random));
        }
        expectReadsBack(text);
    }
}

// Each escape of the grammar as each spelling writes it, and both readers take either back.
TEST(QuotedText, EachEscapeIsTheseBytesBothWays) {
    const struct {
        std::string text;
        std::string readable;
        std::string recording;
    } cases[] = {
        {"", "\"\"", "\"\""},
        {"Remove Off-Hand", "\"Remove Off-Hand\"", "\"Remove Off-Hand\""},
        {"\"", "\"\\\"\"", "\"\\\"\""},
        {"\\", "\"\\\\\"", "\"\\\\\""},
        {"\n", "\"\\n\"", "\"\\x0A\""},
        {"\t", "\"\\t\"", "\"\\x09\""},
        {"2779093147 1 1\n", "\"2779093147 1 1\\n\"", "\"2779093147 1 1\\x0A\""},
        {"a\tb\\c\"d", "\"a\\tb\\\\c\\\"d\"", "\"a\\x09b\\\\c\\\"d\""},
        {std::string("\0\r\x1F\x7F", 4), "\"\\x00\\x0D\\x1F\\x7F\"", "\"\\x00\\x0D\\x1F\\x7F\""},
        {"~ ", "\"~ \"", "\"~ \""},  // the last printable byte and the first stand as themselves
        {"caf\xC3\xA9 \x80\xFF", "\"caf\\xC3\\xA9 \\x80\\xFF\"", "\"caf\\xC3\\xA9 \\x80\\xFF\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quotedText(c.text), c.readable);
        EXPECT_EQ(quotedText(c.text, Spelling::readable), c.readable);
        EXPECT_EQ(quotedText(c.text, Spelling::recording), c.recording);
        for (const std::string& written : {c.readable, c.recording}) {
            const auto read = readQuotedText(written, 0);
            EXPECT_EQ(read.fault, Fault::none) << written;
            EXPECT_EQ(read.text, c.text) << written;
        }
        const auto read = readQuotedText(c.recording, 0, Spelling::recording);
        EXPECT_EQ(read.fault, Fault::none) << c.recording;
        EXPECT_EQ(read.text, c.text) << c.recording;
    }
}

TEST(QuotedText, ReadsFromItsQuoteToItsClose) {
    const std::string line = "state-file \"a\\x41\" # a comment \"not this\"";
    for (const Spelling spelling : spellings) {
        const auto read = readQuotedText(line, 11, spelling);
        EXPECT_EQ(read.fault, Fault::none);
        EXPECT_EQ(read.text, "aA");
        EXPECT_EQ(line.substr(read.end), " # a comment \"not this\"");
    }
}

TEST(QuotedText, WhatTheWriterCannotHaveWrittenIsAFault) {
    const struct {
        std::string line;
        Fault fault;
        std::string text;  // read up to the fault
        std::size_t end;
    } cases[] = {
        {"\"abc", Fault::noClosingQuote, "abc", 4},
        {"\"abc\\", Fault::noClosingQuote, "abc", 5},  // the last backslash escapes nothing
        {"\"a\\\"", Fault::noClosingQuote, "a\"", 4},
        {"\"a\\q\"", Fault::unknownEscape, "a", 2},
        {"\"\\r\"", Fault::unknownEscape, "", 1},
        {"\"\\x4\"", Fault::badHexEscape, "", 1},
        {"\"\\x\"", Fault::badHexEscape, "", 1},
        {"\"\\xG0\"", Fault::badHexEscape, "", 1},
        {"\"ab\\x4", Fault::badHexEscape, "ab", 3},
        {"\"\\x-1\"", Fault::badHexEscape, "", 1},
    };
    for (const auto& c : cases) {
        for (const Spelling spelling : spellings) {
            const auto read = readQuotedText(c.line, 0, spelling);
            EXPECT_EQ(read.fault, c.fault) << c.line;
            EXPECT_EQ(read.text, c.text) << c.line;
            EXPECT_EQ(read.end, c.end) << c.line;
        }
    }
}

// A recording spells a text one way: what its writer never gives, its reader refuses, where a
// scenario, written by hand, may have it.
TEST(QuotedText, ARecordingTakesItsOwnSpellingAlone) {
    const struct {
        std::string line;
        std::string readable;  // as a scenario's reader takes it
        Fault recording;
        std::size_t end;  // where the recording's reader stops
    } cases[] = {
        {"\"a\\nb\"", "a\nb", Fault::unknownEscape, 2},
        {"\"\\t\"", "\t", Fault::unknownEscape, 1},
        {"\"\\xe9\"", "\xE9", Fault::badHexEscape, 1},
        {"\"\\xAb\"", "\xAB", Fault::badHexEscape, 1},
        {"\"tab\there\"", "tab\there", Fault::unescapedByte, 4},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9", Fault::unescapedByte, 4},
        {"\"\x7F\"", "\x7F", Fault::unescapedByte, 1},
    };
    for (const auto& c : cases) {
        const auto readable = readQuotedText(c.line, 0);
        EXPECT_EQ(readable.fault, Fault::none) << c.line;
        EXPECT_EQ(readable.text, c.readable) << c.line;
        EXPECT_EQ(readable.end, c.line.size()) << c.line;
        const auto recording = readQuotedText(c.line, 0, Spelling::recording);
        EXPECT_EQ(recording.fault, c.recording) << c.line;
        EXPECT_EQ(recording.end, c.end) << c.line;
    }
}

}  // namespace
