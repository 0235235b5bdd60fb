// The quoted-text writer and its reader: what one writes the other reads back as it was, and a
// text the writer could not have written is a fault, named, never a guess.
#include "sim/quoted_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Fault = sim::QuotedTextRead::Fault;

// The text goes through the writer and then the reader from offset 0. An end equal to the written
// size shows that the reader stopped just past the closing quote with nothing left over. Failures
// print the written form, where control bytes are escaped.
void expectReadsBack(const std::string& text) {
    const std::string written = sim::quotedText(text);
    const sim::QuotedTextRead read = sim::readQuotedText(written, 0);
    EXPECT_EQ(read.fault, Fault::none) << written;
    EXPECT_EQ(read.text, text) << written;
    EXPECT_EQ(read.end, written.size()) << written;
}

TEST(QuotedText, EveryByteReadsBackAloneAndBetweenOthers) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        expectReadsBack(std::string(1, c));
        // Puts the byte after a letter, after a backslash, doubled and before a quote. For n the
        // text holds a backslash followed by n, which must not read back as a newline.
        expectReadsBack("a" + std::string(1, c) + "\\" + std::string(2, c) + "\"");
    }
}

TEST(QuotedText, RandomTextsReadBack) {
    // The fixed seed gives the same texts on every run with the same standard library.
    std::mt19937 random(16);
    std::uniform_int_distribution<int> byte(0, 255);
    // Length 0 is included, so the empty text can come up too.
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 2000; ++i) {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : text) {
            c = static_cast<char>(byte(random));
        }
        expectReadsBack(text);
    }
}

TEST(QuotedText, WritesEscapesOnlyWhereNeeded) {
    // The text that starts with a zero byte is given its length, 4, since a plain literal would
    // end at that byte. Carriage return has no short escape: it is written as \x0D, and the reader
    // rejects \r.
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"", "\"\""},
        {"Remove Off-Hand", "\"Remove Off-Hand\""},
        {"2779093147 1 1\n", "\"2779093147 1 1\\n\""},
        {"a\tb\\c\"d", "\"a\\tb\\\\c\\\"d\""},
        {std::string("\0\r\x1F\x7F", 4), "\"\\x00\\x0D\\x1F\\x7F\""},
        {"caf\xC3\xA9 \x80\xFF", "\"caf\\xC3\\xA9 \\x80\\xFF\""},  // printable anywhere
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sim::quotedText(c.text), c.written);
    }
}

TEST(QuotedText, ReadsFromItsQuoteToItsClose) {
    const std::string line = "state-file \"a\\x41\" # a comment \"not this\"";
    // The opening quote is at index 11, after the ten characters of state-file and a space. The
    // reader accepts \x41 for A, though the writer leaves printable letters plain.
    const sim::QuotedTextRead read = sim::readQuotedText(line, 11);
    EXPECT_EQ(read.fault, Fault::none);
    EXPECT_EQ(read.text, "aA");
    EXPECT_EQ(line.substr(read.end), " # a comment \"not this\"");
}

TEST(QuotedText, WhatTheWriterCannotHaveWrittenIsAFault) {
    const struct {
        std::string line;
        Fault fault;
        std::string text;  // read up to the fault
        // For a missing close this is the line's length; for a bad escape it is the index of its
        // backslash, so "a\q" gives 2.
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
        const sim::QuotedTextRead read = sim::readQuotedText(c.line, 0);
        EXPECT_EQ(read.fault, c.fault) << c.line;
        EXPECT_EQ(read.text, c.text) << c.line;
        EXPECT_EQ(read.end, c.end) << c.line;
    }
}

}  // namespace
