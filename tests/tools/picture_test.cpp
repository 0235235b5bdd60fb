// The picture of a ride: what it gathers per column stands where the frames put it, its size
// is bounded by its columns, and no text that it is given becomes markup of its own.
#include "tools/offhand-sim/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using offhand_sim::FrameSeen;
using offhand_sim::Picture;

struct Tag {
    std::string name;
    std::vector<std::string> attributes;
};

// Every tag of the picture with its attributes' names; a tag that is not plain name="value"
// pairs fails the test.
std::vector<Tag> tagsOf(const std::string& svg) {
    std::vector<Tag> tags;
    const std::regex tagName(R"(^</?([a-zA-Z?][a-zA-Z0-9-]*))");
    const std::regex attribute(R"(\s+([a-zA-Z][a-zA-Z0-9:-]*)="[^"<>]*")");
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const std::size_t end = svg.find('>', at);
        EXPECT_NE(end, std::string::npos) << "a tag without its end at byte " << at;
        if (end == std::string::npos) {
            break;
        }
        const std::string tag = svg.substr(at, end - at + 1);
        std::smatch name;
        EXPECT_TRUE(std::regex_search(tag, name, tagName)) << tag;
        Tag seen{name.size() > 1 ? name[1].str() : "", {}};
        std::string rest = tag.substr(name.length());
        for (std::sregex_iterator it(rest.begin(), rest.end(), attribute), none; it != none; ++it) {
            seen.attributes.push_back((*it)[1].str());
        }
        const std::string stripped = std::regex_replace(rest, attribute, "");
        EXPECT_TRUE(stripped == ">" || stripped == "/>" || stripped == "?>") << tag;
        tags.push_back(seen);
    }
    return tags;
}

FrameSeen frameAt(float distance) {
    FrameSeen seen;
    seen.distance = distance;
    seen.inReach = !(distance > 3.0f);
    return seen;
}

// The picture's text that starts at (20, `y`), where the heading's lines stand; none: no such
// text.
std::optional<std::string> textAt(const std::string& svg, const std::string& y) {
    const std::size_t at = svg.find("<text x=\"20\" y=\"" + y + "\" text-anchor=\"start\"");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t from = svg.find('>', at) + 1;
    return svg.substr(from, svg.find("</text>", from) - from);
}

// `count` words of nine letters, a space between each.
std::string words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "abcdefghi" : " abcdefghi";
    }
    return text;
}

TEST(Picture, TextsFromOutsideStayText) {
    // Markup, a CDATA end, entities, quotes, control bytes and bytes that are no UTF-8, in
    // every text the picture takes.
    const std::string hostile =
        std::string(
            "<script>alert(1)</script>]]>&amp;\"'<svg onload=x>\x01\x1B[2J\x7F\xC3\x28\xFF") +
        '\0' + "<a href=\"http://example.com/x\">";
    Picture picture(true);
    picture.heading("Recording " + hostile + ": plug-in " + hostile);
    const std::string prompt = "Remove " + hostile;
    const std::optional<std::string> loaded = hostile;
    FrameSeen seen = frameAt(1.0f);
    seen.promptText[0] = &prompt;
    seen.promptShown[0] = true;
    seen.completed.push_back(prompt);
    seen.loads.push_back(&loaded);
    seen.saves.push_back(hostile);
    seen.notes.push_back(hostile);
    picture.frame(seen);
    picture.frame(frameAt(5.0f));
    picture.difference(2, "hashOfName \"" + hostile + "\"", hostile);
    picture.cut(2, hostile);
    picture.found("hashOfName" + hostile, 1, 2);
    picture.ending(hostile);
    const std::string svg = picture.svg();

    for (const char c : svg) {
        const auto byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7F))
            << "byte " << static_cast<int>(byte) << " in the picture";
    }
    for (const char* never : {"<script", "<a ", "<svg onload", "]]>", "href=\""}) {
        EXPECT_EQ(svg.find(never), std::string::npos) << never;
    }
    EXPECT_NE(svg.find("&lt;script&gt;alert(1)&lt;/script&gt;]]&gt;&amp;amp;&quot;&apos;"),
              std::string::npos);
    EXPECT_NE(svg.find("\\x01\\x1B[2J\\x7F\\xC3(\\xFF\\x00"), std::string::npos);

    const std::set<std::string> elements = {"?xml", "svg",  "title",  "desc", "defs", "pattern",
                                            "rect", "line", "circle", "path", "text", "g"};
    const std::set<std::string> attributes = {"version",
                                              "encoding",
                                              "xmlns",
                                              "width",
                                              "height",
                                              "viewBox",
                                              "role",
                                              "aria-labelledby",
                                              "font-family",
                                              "font-size",
                                              "font-weight",
                                              "id",
                                              "patternUnits",
                                              "patternTransform",
                                              "fill",
                                              "stroke",
                                              "stroke-width",
                                              "stroke-dasharray",
                                              "stroke-linejoin",
                                              "x",
                                              "y",
                                              "x1",
                                              "y1",
                                              "x2",
                                              "y2",
                                              "cx",
                                              "cy",
                                              "r",
                                              "d",
                                              "class",
                                              "text-anchor",
                                              "transform"};
    for (const Tag& tag : tagsOf(svg)) {
        EXPECT_TRUE(elements.contains(tag.name)) << "an element of its own: " << tag.name;
        for (const std::string& name : tag.attributes) {
            EXPECT_TRUE(attributes.contains(name)) << "an attribute of its own: " << name;
        }
    }
    // Nothing loads from outside: the one URL is the SVG namespace's, every url() is a pattern.
    const std::regex outside(R"(url\((?!#)|="https?://(?!www\.w3\.org/2000/svg"))");
    EXPECT_FALSE(std::regex_search(svg, outside));
}

TEST(Picture, GatheredColumnsStandWhereTheirFramesAre) {
    // 1600 frames, two to a column: within reach in frames 401 to 800, one frame far away,
    // a save in frame 1201, the first difference in frame 1500.
    Picture picture(true);
    for (int frame = 1; frame <= 1600; ++frame) {
        FrameSeen seen = frameAt(frame == 777                   ? 9999.0f
                                 : frame >= 401 && frame <= 800 ? 1.5f
                                                                : 20.0f);
        if (frame == 1201) {
            seen.saves.push_back("899611344 0 1");
        }
        picture.frame(seen);
    }
    picture.difference(1500, "playerPed = 257", "nothing more: the plug-in's frame has ended");
    const std::string svg = picture.svg();

    // The frame axis is 800 columns from x 230: frame F's left edge at 230 + (F - 1) / 2. The
    // far frame 777 shares its column with frame 778, which is within reach.
    EXPECT_NE(svg.find("<rect x=\"430\" y=\"100\" width=\"200\" height=\"160\" "
                       "fill=\"url(#inReach)\"><title>within reach: 399 of the frames 401 to "
                       "800</title>"),
              std::string::npos);
    // The far frame survives the gathering: the line reaches the top of the chart there.
    const std::size_t path = svg.find("class=\"distance\" d=\"");
    ASSERT_NE(path, std::string::npos);
    EXPECT_NE(svg.substr(path, svg.find('"', path + 20) - path).find(" 100 L"), std::string::npos);
    // The save's mark holds its content; the difference stands in the middle of frame 1500
    // (230 + 1499 / 2 + 1 / 4).
    EXPECT_NE(svg.find("<title>frame 1201: state file saved: &quot;899611344 0 1&quot;</title>"),
              std::string::npos);
    EXPECT_NE(svg.find("class=\"difference\" x1=\"979.8\""), std::string::npos);
    EXPECT_NE(svg.find("recorded: playerPed = 257"), std::string::npos);
}

TEST(Picture, AGatheredColumnDrawsItsNearestAndFarthestInTheirOrder) {
    // 3200 frames, four to a column, at 20 from the horse but for four frames of one column;
    // the frames up to 1600 were two to a column first, and each pair was joined.
    struct Case {
        const char* what;
        long long first;  // the column's first frame
        std::array<float, 4> distances;
        bool nearestFirst;
    };
    const Case cases[] = {
        {"nearest, then farthest", 2005, {20, 1, 9999, 20}, true},
        {"farthest, then nearest", 2005, {20, 9999, 1, 20}, false},
        {"nearest, then farthest, in two joined columns", 5, {20, 1, 9999, 20}, true},
        {"farthest, then nearest, in two joined columns", 5, {20, 9999, 1, 20}, false},
        {"both in the later of two joined columns", 5, {20, 20, 1, 9999}, true},
        {"the nearest seen again after the farthest", 2005, {20, 1, 9999, 1}, true},
        {"the farthest seen again after the nearest", 5, {20, 9999, 1, 9999}, false},
    };
    const std::regex point(R"([ML]([0-9.]+) ([0-9.]+))");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture(true);
        for (long long frame = 1; frame <= 3200; ++frame) {
            const long long in = frame - c.first;
            picture.frame(
                frameAt(in >= 0 && in < 4 ? c.distances[static_cast<std::size_t>(in)] : 20.0f));
        }
        const std::string svg = picture.svg();
        const std::size_t at = svg.find("class=\"distance\" d=\"");
        ASSERT_NE(at, std::string::npos);
        const std::string path = svg.substr(at, svg.find('"', at + 20) - at);

        // The column's left edge at x 230 + (first - 1) / 4, each frame a quarter wide; the
        // line goes in at its first frame's distance, to the nearest and the farthest in the
        // middle in the order the frames showed them, and out at its last.
        const double left = 230 + static_cast<double>(c.first - 1) / 4;
        std::optional<double> firstY;
        std::vector<double> middleY;
        for (std::sregex_iterator it(path.begin(), path.end(), point), none; it != none; ++it) {
            const double x = std::stod((*it)[1].str());
            if (x == left) {
                firstY = std::stod((*it)[2].str());
            } else if (x == left + 0.5) {
                middleY.push_back(std::stod((*it)[2].str()));
            }
        }
        ASSERT_TRUE(firstY);  // at 20, between the nearest (lower) and the farthest (higher)
        ASSERT_EQ(middleY.size(), 2u) << path.substr(0, 400);
        const double nearestY = std::max(middleY[0], middleY[1]);
        const double farthestY = std::min(middleY[0], middleY[1]);
        EXPECT_GT(nearestY, *firstY);
        EXPECT_LT(farthestY, *firstY);
        EXPECT_EQ(middleY[0], c.nearestFirst ? nearestY : farthestY);
    }
}

TEST(Picture, AFindingCountsItsFramesNotItsColumns) {
    // 1000 frames, two to a column, then on to 3200, four to a column: findings told at 1000
    // are gathered again when the columns are joined.
    struct Case {
        const char* native;
        std::vector<std::pair<long long, long long>> found;  // first and last frames
        bool atFirst;                                        // told at frame 1000
        const char* told;
    };
    const Case cases[] = {
        {"oneFrame", {{7, 7}}, true, "in 1 frame of the frames 5 to 8"},
        {"acrossColumns", {{10, 21}}, true, "in 12 frames of the frames 9 to 24"},
        {"twiceInAColumn", {{29, 29}, {31, 32}}, true, "in 3 frames of the frames 29 to 32"},
        {"inOneColumn", {{2002, 2003}}, false, "in 2 frames of the frames 2001 to 2004"},
        {"acrossColumnsLater", {{2010, 2021}}, false, "in 12 frames of the frames 2009 to 2024"},
        {"everyFrame", {{1, 3200}}, false, "in 3200 frames of the frames 1 to 3200"},
    };
    Picture picture(true);
    const auto tell = [&](bool atFirst) {
        for (const Case& c : cases) {
            if (c.atFirst == atFirst) {
                for (const auto& [first, last] : c.found) {
                    picture.found(c.native, first, last);
                }
            }
        }
    };
    for (long long frame = 1; frame <= 3200; ++frame) {
        picture.frame(frameAt(20.0f));
        if (frame == 1000) {
            tell(true);
        }
    }
    tell(false);
    const std::string svg = picture.svg();
    for (const Case& c : cases) {
        EXPECT_NE(svg.find(std::string("<title>") + c.native +
                           " answered as the game double never does, " + c.told + "</title>"),
                  std::string::npos)
            << c.native << " " << c.told;
    }
}

TEST(Picture, ALongHeadingIsCutWithDotsAndStandsWholeInTheTitle) {
    // The heading's rest in at most two lines of 160 characters under its name, broken after a
    // space, and the end line in one; a line that leaves text out ends in "...". The title
    // holds the whole heading (up to the 300 characters that the timeline shows of it).
    const std::string line = words(16) + " ";  // 160 characters
    const std::string a(80, 'a');
    const std::string b(90, 'b');
    const std::string c(90, 'c');
    const std::string ended = "End after 3 frames";
    struct Case {
        const char* what;
        std::string rest;  // after "Scenario long: "
        std::string ending;
        std::optional<std::string> first, second;  // the heading's lines
        std::string end;                           // the end line
    };
    const Case cases[] = {
        {"both fit", words(28), ended, line, words(12), ended},
        {"one line", words(3), ended, words(3), std::nullopt, ended},
        {"three lines' worth", a + " " + b + " " + c + " d", ended, a + " ", b + " ...", ended},
        {"the end line fits to the last character", words(3), line, words(3), std::nullopt, line},
        {"the end line is cut", words(3), words(20), words(3), std::nullopt, line + "..."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        Picture picture;
        picture.heading("Scenario long: " + row.rest);
        picture.ending(row.ending);
        picture.frame(frameAt(20.0f));
        const std::string svg = picture.svg();
        EXPECT_NE(svg.find("<title id=\"title\">Scenario long: " + row.rest + "</title>"),
                  std::string::npos);
        EXPECT_EQ(textAt(svg, "24"), "Scenario long");
        EXPECT_EQ(textAt(svg, "42"), row.first);
        EXPECT_EQ(textAt(svg, "57"), row.second);
        EXPECT_EQ(textAt(svg, "72"), row.end);
    }
}

TEST(Picture, SizeGrowsWithTheColumnsNotTheFrames) {
    // Every lane changes in every frame; twice the frames give no more than the columns hold.
    const auto pictureOf = [](long long frames) {
        Picture picture;
        const std::string remove = "Remove Off-Hand";
        const std::string retrieve = "Retrieve Off-Hand";
        for (long long frame = 1; frame <= frames; ++frame) {
            const bool odd = frame % 2 == 1;
            FrameSeen seen = frameAt(odd ? 2.0f : 4.0f + static_cast<float>(frame % 97));
            seen.sprintHeld = odd;
            seen.wearsLeftHolster = !odd;
            seen.stripped = odd;
            seen.dualWield = odd ? 1 : 0;
            seen.promptText = {&remove, &retrieve};
            seen.promptShown = {odd, !odd};
            seen.completed.push_back(odd ? remove : retrieve);
            seen.saves.push_back(odd ? "899611344 0 1" : "899611344 1 1");
            seen.notes.push_back("the game puts on clothing_sp_offhand_000");
            picture.step("line 9: walk-to 14 0 0 1");
            picture.frame(seen);
        }
        return picture.svg();
    };
    const std::string some = pictureOf(100'000);
    const std::string more = pictureOf(400'000);
    EXPECT_LT(more.size(), 1'000'000u);
    EXPECT_LT(more.size(), some.size() * 11 / 10);
    const auto marks = [](const std::string& svg) {
        std::size_t n = 0;
        for (std::size_t at = svg.find("class=\"mark\""); at != std::string::npos;
             at = svg.find("class=\"mark\"", at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_LE(marks(more), 5 * Picture::columns);  // five lanes of marks in a ride
    EXPECT_NE(more.find("frames 1 to 512: 512 times, the first: &quot;Remove Off-Hand&quot; "
                        "completed"),
              std::string::npos)
        << "400 000 frames gather 512 to a column";
}

}  // namespace
