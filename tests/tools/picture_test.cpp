// The picture of a ride: what it gathers per column stands where the frames put it, its size
// is bounded by its columns, and no text that it is given becomes markup of its own.
#include "tools/offhand-sim/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <string>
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
