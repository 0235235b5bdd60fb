// The picture of a ride: the frames gathered into at most `Picture::columns` columns (a column
// takes twice the frames when the ride outgrows them), then drawn as SVG with nothing in it
// that loads, runs or comes from outside: every text escaped, every number written here.
#include "tools/offhand-sim/picture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "src/holster/holster_controller.h"
#include "src/recorder/quoted_text.h"
#include "tools/offhand-sim/shown_text.h"

namespace offhand_sim {
namespace {

// The colours of Okabe and Ito, which the common colour-vision deficiencies tell apart; each
// lane is named beside it and each shading has a pattern, so that no colour stands alone. The
// hatching of the frames within reach is sky blue (#56B4E9), in its pattern below.
constexpr const char* black = "#000000";
constexpr const char* orange = "#E69F00";
constexpr const char* green = "#009E73";
constexpr const char* yellow = "#F0E442";
constexpr const char* blue = "#0072B2";
constexpr const char* vermillion = "#D55E00";
constexpr const char* purple = "#CC79A7";
constexpr const char* grey = "#6E6E6E";
// The shadings' patterns: within reach hatched, the holster worn checked, a finding dotted.
constexpr const char* patterns =
    "<defs>"
    "<pattern id=\"inReach\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
    "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#D4ECFA\"/>"
    "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#56B4E9\" stroke-width=\"2\"/>"
    "</pattern>"
    "<pattern id=\"worn\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"4\" height=\"4\" fill=\"#555555\"/>"
    "<rect width=\"2\" height=\"2\" fill=\"#000000\"/></pattern>"
    "<pattern id=\"found\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"4\" height=\"4\" fill=\"#F5D5E7\"/>"
    "<circle cx=\"2\" cy=\"2\" r=\"1.2\" fill=\"#CC79A7\"/></pattern>"
    "</defs>\n";

constexpr double width = 1040;
constexpr double left = 230;  // the lanes' names stand before it
constexpr double plotWidth = static_cast<double>(Picture::columns);
constexpr double chartTop = 100;
constexpr double chartHeight = 160;
constexpr double chartBottom = chartTop + chartHeight;
constexpr double laneHeight = 18;
constexpr double markHeight = 12;
constexpr std::size_t mostRunsTold = 6;  // in the description, per lane
constexpr std::size_t mostBytesQuoted = 200;
constexpr std::size_t headingLine = 160;  // characters

// A coordinate to a tenth, written the same by every build.
std::string num(double value) {
    const long long tenths = std::llround(std::isfinite(value) ? value * 10 : 0);
    const long long size = tenths < 0 ? -tenths : tenths;
    std::string out = (tenths < 0 ? "-" : "") + std::to_string(size / 10);
    if (size % 10 != 0) {
        out += '.';
        out += static_cast<char>('0' + size % 10);
    }
    return out;
}

// The picture is drawn with the four operations alone, which every build rounds alike; the C
// libraries' log and pow differ in their last bits, and a coordinate could round otherwise.

// The exponent of the smallest power of ten at least `value` (1 at least).
int exponentAtLeast(double value) {
    int exponent = 0;
    for (double power = 1; power < value && exponent < 308; power *= 10) {
        ++exponent;
    }
    return exponent;
}

double powerOfTen(int exponent) {
    double power = 1;
    for (int i = 0; i < exponent; ++i) {
        power *= 10;
    }
    return power;
}

// log(1 + value) for value >= 0: the mantissa's logarithm by its series in
// z = (m - 1) / (m + 1), the exponent's from ln 2.
double logOnePlus(double value) {
    int exponent = 0;
    const double mantissa = std::frexp(1 + value, &exponent);  // exact: [0.5, 1)
    const double z = (mantissa - 1) / (mantissa + 1);
    const double zz = z * z;
    double sum = 0;
    double term = z;
    for (int k = 1; k < 60; k += 2) {
        sum += term / k;
        term *= zz;
    }
    constexpr double ln2 = 0.693147180559945309417232121458176568;
    return exponent * ln2 + 2 * sum;
}

// A round number at least `value`: 1, 2 or 5 times a power of ten (the frame axis's step).
double roundUp(double value) {
    if (!(value > 1)) {
        return 1;
    }
    const double above = powerOfTen(exponentAtLeast(value));
    return above / 5 >= value ? above / 5 : above / 2 >= value ? above / 2 : above;
}

// The state file's bytes as the timeline quotes them, the first few hundred of a long one.
std::string quotedBytes(std::string_view bytes) {
    return offhand::quoting::quotedText(bytes.substr(0, mostBytesQuoted)) +
           (bytes.size() > mostBytesQuoted ? "... (" + std::to_string(bytes.size()) + " bytes)"
                                           : "");
}

std::string framesText(long long first, long long last) {
    return first == last ? "frame " + std::to_string(first)
                         : "frames " + std::to_string(first) + " to " + std::to_string(last);
}

std::string xmlEscaped(std::string_view shown) {
    constexpr std::string_view special = "&<>\"'";
    constexpr std::string_view entities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    std::string out;
    out.reserve(shown.size());
    for (const char c : shown) {
        const std::size_t at = special.find(c);
        if (at == std::string_view::npos) {
            out += c;
        } else {
            out += entities[at];
        }
    }
    return out;
}

// A text taken from a scenario, a recording or the game double, ready to stand in the picture:
// as the timeline shows it (every byte that is not printable ASCII as \xHH, cut after a few
// hundred characters), then XML-escaped.
std::string pictureText(std::string_view text) {
    return xmlEscaped(shownRecorded(text));
}

// A shown text in lines of at most `most` characters, broken after a space where there is one
// and never inside a \xHH escape.
std::vector<std::string> wrapped(std::string_view shown, std::size_t most) {
    std::vector<std::string> lines;
    while (shown.size() > most) {
        std::size_t cut = shown.rfind(' ', most);
        cut = cut == std::string_view::npos || cut < most / 2 ? most : cut + 1;
        const std::size_t escape = shown.rfind("\\x", cut - 1);
        if (escape != std::string_view::npos && escape + 4 > cut && escape > 0) {
            cut = escape;
        }
        lines.emplace_back(shown.substr(0, cut));
        shown.remove_prefix(cut);
    }
    lines.emplace_back(shown);
    return lines;
}

// A span of frames takes in a later one: the first frame (and a mark's text) stay the first's.
template <class Frames>
void join(Frames& into, const Frames& later) {
    if (later.count == 0) {
        return;
    }
    if (into.count == 0) {
        into = later;
        return;
    }
    into.count += later.count;
    into.last = later.last;
}

// The attributes of a box and of a line's ends.
std::string box(double x, double y, double width, double height) {
    return " x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(width) + "\" height=\"" +
           num(height) + "\"";
}

std::string ends(double x1, double y1, double x2, double y2) {
    return " x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
           "\"";
}

}  // namespace

void FrameSeen::clear() {
    completed.clear();
    loads.clear();
    saves.clear();
    notes.clear();
    promptText.fill(nullptr);
    promptShown.fill(false);
    stripped = false;
}

Picture::Distance& Picture::Distance::operator+=(const Distance& later) {
    if (!later.known) {
        return *this;
    }
    if (!known) {
        return *this = later;
    }
    if (later.least < least) {
        least = later.least;
        leastAt = later.leastAt;
    }
    if (later.most > most) {
        most = later.most;
        mostAt = later.mostAt;
    }
    last = later.last;
    return *this;
}

Picture::Column& Picture::columnOf(long long frame) {
    while ((frame - 1) / width_ >= static_cast<long long>(columns)) {
        // Twice the frames to a column: each pair of columns becomes one.
        std::vector<Column> wider((columns_.size() + 1) / 2);
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            Column& into = wider[i / 2];
            const Column& later = columns_[i];
            join(into.frames, later.frames);
            into.distance += later.distance;
            into.inReach += later.inReach;
            for (std::size_t k = 0; k < barCount; ++k) {
                join(into.bars[k], later.bars[k]);
            }
            for (std::size_t k = 0; k < markCount; ++k) {
                join(into.marks[k], later.marks[k]);
            }
            for (std::size_t k = 0; k < mostFindingLanes; ++k) {
                into.found[k] += later.found[k];
            }
        }
        columns_ = std::move(wider);
        width_ *= 2;
    }
    const auto index = static_cast<std::size_t>((frame - 1) / width_);
    if (index >= columns_.size()) {
        columns_.resize(index + 1);
    }
    return columns_[index];
}

void Picture::frame(const FrameSeen& seen) {
    const long long number = ++played_;
    frames_ = std::max(frames_, number);
    Column& c = columnOf(number);
    const Span once{1, number, number};
    join(c.frames, once);
    if (std::isfinite(seen.distance)) {
        const double d = seen.distance;
        c.distance += Distance{true, d, d, d, d, number, number};
    }
    c.inReach += seen.inReach;
    for (std::size_t i = 0; i < FrameSeen::mostPrompts; ++i) {
        if (seen.promptText[i] != nullptr && promptNames_[i].empty()) {
            promptNames_[i] = *seen.promptText[i];
        }
    }
    const std::array<bool, barCount> on = {seen.promptShown[0], seen.promptShown[1],
                                           seen.sprintHeld,     seen.wearsLeftHolster,
                                           seen.stripped,       seen.dualWield == 1};
    for (std::size_t i = 0; i < barCount; ++i) {
        if (on[i]) {
            join(c.bars[i], once);
        }
    }
    // One text per column, its first mark's: made only for that one.
    const auto mark = [&](MarkLane lane, const auto& text) {
        if (c.marks[lane].count == 0) {
            c.marks[lane].text = pictureText(text());
        }
        join<Span>(c.marks[lane], once);
    };
    for (const std::string_view prompt : seen.completed) {
        mark(completed, [&] { return offhand::quoting::quotedText(prompt) + " completed"; });
    }
    for (const std::optional<std::string>* bytes : seen.loads) {
        mark(loaded, [&] {
            return *bytes ? "state file loaded: " + quotedBytes(**bytes)
                          : std::string("state file loaded: none, it did not open");
        });
    }
    for (const std::string_view bytes : seen.saves) {
        mark(saved, [&] { return "state file saved: " + quotedBytes(bytes); });
    }
    for (const std::string_view note : seen.notes) {
        mark(game, [&] { return note; });
    }
    for (const std::string& step : pendingSteps_) {
        mark(steps, [&] { return std::string_view(step); });
    }
    pendingSteps_.clear();
}

void Picture::extendTo(long long frames) {
    if (frames > frames_) {
        frames_ = frames;
        columnOf(frames);
    }
}

void Picture::difference(long long frame, std::string_view recorded, std::string_view replayed) {
    differenceFrame_ = frame;
    recorded_ = shownRecorded(recorded);
    replayed_ = shownRecorded(replayed);
    extendTo(frame);
}

void Picture::cut(long long frame, std::string_view why) {
    cutFrame_ = frame;
    cutWhy_ = shownRecorded(why);
    extendTo(frame);
}

void Picture::found(std::string_view native, long long first, long long last) {
    if (first < 1 || last < first) {
        return;
    }
    const auto lane = static_cast<std::size_t>(
        std::find(findings_.begin(), findings_.end(), native) - findings_.begin());
    if (lane == findings_.size()) {
        if (findings_.size() == mostFindingLanes) {
            kindsBeyond_.emplace(native);
            return;
        }
        findings_.emplace_back(native);
    }
    extendTo(last);
    // Frames from `first` to `last`, column by column: a long run of like frames costs as
    // many steps as it has columns.
    for (long long f = first; f <= last;) {
        const auto index = static_cast<std::size_t>((f - 1) / width_);
        const long long end = std::min(last, static_cast<long long>(index + 1) * width_);
        columns_[index].found[lane] += end - f + 1;
        f = end + 1;
    }
}

std::string Picture::svg() const {
    const long long total = std::max<long long>(frames_, 1);
    const double frameWidth = plotWidth / static_cast<double>(total);
    const auto x = [&](long long frame) {  // the left edge of a frame
        return left + static_cast<double>(frame - 1) * frameWidth;
    };
    const auto firstOf = [&](std::size_t i) { return static_cast<long long>(i) * width_ + 1; };
    const auto lastOf = [&](std::size_t i) {
        return std::min(static_cast<long long>(i + 1) * width_, total);
    };
    const auto columnLeft = [&](std::size_t i) { return x(firstOf(i)); };
    const auto columnRight = [&](std::size_t i) { return x(lastOf(i) + 1); };
    const auto columnMiddle = [&](std::size_t i) { return (columnLeft(i) + columnRight(i)) / 2; };

    std::string body;
    std::string desc;
    body.reserve(1 << 16);
    const auto label = [&](double px, double py, const std::string& text, const char* anchor,
                           const char* extra = "") {
        body += "<text x=\"" + num(px) + "\" y=\"" + num(py) + "\" text-anchor=\"" + anchor + "\"" +
                extra + ">" + text + "</text>";
    };
    // A shown text in lines `apart` from `py` down, at most `most` characters each and at most
    // `count` lines, the last of them cut with "..."; gives the height.
    const auto lines = [&](double px, double py, const std::string& shown, std::size_t most,
                           const char* extra, double apart = 16, std::size_t count = SIZE_MAX) {
        std::vector<std::string> parts = wrapped(shown, most);
        if (parts.size() > count) {
            parts.resize(count);
            parts.back() += "...";
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            label(px, py + static_cast<double>(i) * apart, xmlEscaped(parts[i]), "start", extra);
        }
        return static_cast<double>(parts.size()) * apart;
    };

    // The heading: "Scenario NAME" large, the rest of the timeline's first line in at most two
    // lines under it (whole in the title), and its end line.
    const std::string shownHeading = shownRecorded(heading_);
    const std::size_t colon = shownHeading.find(": ");
    label(20, 24, xmlEscaped(shownHeading.substr(0, colon)), "start",
          " font-size=\"16\" font-weight=\"bold\"");
    if (colon != std::string::npos) {
        lines(20, 42, shownHeading.substr(colon + 2), headingLine, "", 15, 2);
    }
    lines(20, 72, shownRecorded(ending_), headingLine, "", 16, 1);

    // The lanes below the distance chart, in order.
    struct Lane {
        std::size_t which;  // a Bar or a MarkLane
        std::string name;
        const char* colour;
        const char* fill = nullptr;  // a bar's: a pattern's fill, or the colour
    };
    std::vector<Lane> barLanes;
    for (std::size_t i = 0; i < FrameSeen::mostPrompts; ++i) {
        if (!promptNames_[i].empty()) {
            const char* colour = i == 0 ? green : purple;
            barLanes.push_back(
                {prompt0 + i, pictureText(offhand::quoting::quotedText(promptNames_[i])) + " shown",
                 colour, colour});
        }
    }
    if (!replay_) {
        barLanes.push_back({sprint, "sprint held", orange, orange});
    }
    barLanes.push_back({worn, "wearing &quot;holsters_left&quot;", black, "url(#worn)"});
    barLanes.push_back({strip, "&quot;holsters_left&quot; stripped", vermillion, vermillion});
    barLanes.push_back({dualWield, "dual wield unlocked", black, yellow});
    std::vector<Lane> markLanes = {
        {completed, "prompt completed", black},
        {saved, "state file saved", blue},
        {game, replay_ ? "what the game did" : "what the game or player did", grey},
    };
    if (replay_) {
        // A recording holds every load; a ride's build may not see one as it happens.
        markLanes.insert(markLanes.begin() + 1, {loaded, "state file loaded", orange});
    } else {
        markLanes.push_back({steps, "scenario line", black});
    }

    struct Run {
        std::size_t from = 0;  // columns
        std::size_t to = 0;    // past the last
        Span frames;
    };
    // Runs of neighbouring columns whose `spanOf(i)` counts frames.
    const auto runsOf = [&](const auto& spanOf) {
        std::vector<Run> runs;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Span span = spanOf(i);
            if (span.count <= 0) {
                continue;
            }
            if (runs.empty() || runs.back().to != i) {
                runs.push_back({i, i, {}});
            }
            runs.back().to = i + 1;
            join(runs.back().frames, span);
        }
        return runs;
    };
    // The box of a run's columns, at least `least` wide.
    const auto runBox = [&](const Run& run, double top, double height, double least = 0) {
        const double from = columnLeft(run.from);
        return box(from, top, std::max(least, columnRight(run.to - 1) - from), height);
    };
    const auto runText = [](const Run& run) {
        const Span& f = run.frames;
        const std::string frames = framesText(f.first, f.last);
        return f.count == f.last - f.first + 1 ? frames
                                               : std::to_string(f.count) + " of the " + frames;
    };
    const auto tell = [&](const std::string& what, const std::vector<Run>& runs) {
        desc += what + ": ";
        if (runs.empty()) {
            desc += "never. ";
            return;
        }
        for (std::size_t i = 0; i < runs.size() && i < mostRunsTold; ++i) {
            desc += (i == 0 ? "" : ", ") + runText(runs[i]);
        }
        if (runs.size() > mostRunsTold) {
            desc += " and " + std::to_string(runs.size() - mostRunsTold) + " more times";
        }
        desc += ". ";
    };

    desc += "The frame axis runs from frame 1 to frame " + std::to_string(total) + ". ";

    // The distance chart: frames within reach shaded, the reach across, the distance drawn.
    double most = 2 * offhand::horseReach;
    for (const Column& c : columns_) {
        if (c.distance.known) {
            most = std::max(most, std::min(c.distance.most, 1e300));
        }
    }
    // On a scale of log(1 + distance): the reach stands clear of the bottom beside a long ride
    // away, and a recording's huge distance still leaves it in sight.
    const int topPower = exponentAtLeast(most);
    const double axisTop = powerOfTen(topPower);
    const auto y = [&](double distance) {
        const double at =
            chartBottom - logOnePlus(std::max(distance, 0.0)) / logOnePlus(axisTop) * chartHeight;
        return std::clamp(at, chartTop, chartBottom);
    };
    const auto powerText = [](int power) {
        return power <= 6 ? num(powerOfTen(power)) : "1e" + std::to_string(power);
    };
    body += "<g><title>distance to the horse, 0 to " + powerText(topPower) +
            ", on a logarithmic scale</title>";
    body += "<rect" + box(left, chartTop, plotWidth, chartHeight) +
            " fill=\"#FFFFFF\" stroke=\"#BBBBBB\"/>";
    const auto reachRuns = runsOf([&](std::size_t i) {
        const Column& c = columns_[i];
        return Span{c.inReach, c.frames.first, c.frames.last};
    });
    body += "<g class=\"in-reach\">";
    for (const Run& run : reachRuns) {
        body += "<rect" + runBox(run, chartTop, chartHeight) +
                " fill=\"url(#inReach)\"><title>within reach: " + runText(run) + "</title></rect>";
    }
    body += "</g>";
    tell("Within reach of the horse (shaded)", reachRuns);
    std::string path;
    bool penDown = false;
    const auto point = [&](double px, double distance) {
        path += (penDown ? " L" : (path.empty() ? "M" : " M")) + num(px) + " " + num(y(distance));
        penDown = true;
    };
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Distance& d = columns_[i].distance;
        if (!d.known) {
            penDown = false;
            continue;
        }
        if (d.least == d.most) {
            point(columnMiddle(i), d.least);
            continue;
        }
        point(columnLeft(i), d.first);
        point(columnMiddle(i), d.leastAt < d.mostAt ? d.least : d.most);
        point(columnMiddle(i), d.leastAt < d.mostAt ? d.most : d.least);
        point(columnRight(i), d.last);
    }
    if (!path.empty()) {
        body += "<path class=\"distance\" d=\"" + path + "\" fill=\"none\" stroke=\"" + blue +
                "\" stroke-width=\"2\" stroke-linejoin=\"round\"><title>distance to the "
                "horse</title></path>";
    }
    const double reachY = y(offhand::horseReach);
    body += "<line class=\"reach\"" + ends(left, reachY, left + plotWidth, reachY) + " stroke=\"" +
            vermillion + "\" stroke-width=\"2\" stroke-dasharray=\"8 4\"><title>the reach, " +
            num(offhand::horseReach) + ": the prompts are offered within it</title></line>";
    label(left - 8, chartBottom, "0", "end");
    const int powerStep = (topPower + 5) / 6;
    for (int power = topPower; power >= 0; power -= powerStep) {
        const double py = y(powerOfTen(power));
        if (std::abs(py - reachY) < 12) {
            continue;  // the reach's label stands there
        }
        body += "<line" + ends(left - 4, py, left, py) + " stroke=\"#000000\"/>";
        label(left - 8, py + 4, powerText(power), "end");
    }
    label(left - 8, reachY + 4, "reach " + num(offhand::horseReach), "end",
          " fill=\"#D55E00\" font-weight=\"bold\"");
    label(20, chartTop + chartHeight / 2 - 6, "distance to", "start");
    label(20, chartTop + chartHeight / 2 + 8, "the horse (log)", "start");
    body += "</g>";

    // The lanes, each named before it, every other one shaded; `draw` is given the top of the
    // lane's bars and marks.
    double laneY = chartBottom + 12;
    std::size_t laneIndex = 0;
    const auto lane = [&](const char* group, const std::string& name, const auto& draw) {
        body += std::string("<g class=\"") + group + "\">";
        if (laneIndex++ % 2 == 0) {
            body += "<rect" + box(left, laneY, plotWidth, laneHeight) + " fill=\"#F2F2F2\"/>";
        }
        label(left - 8, laneY + 13, name, "end");
        draw(laneY + (laneHeight - markHeight) / 2);
        body += "</g>";
        laneY += laneHeight;
    };
    for (const Lane& bar : barLanes) {
        lane("lane", bar.name, [&](double top) {
            const auto runs = runsOf([&](std::size_t i) { return columns_[i].bars[bar.which]; });
            for (const Run& run : runs) {
                body += "<rect" + runBox(run, top, markHeight, 1) + " fill=\"" + bar.fill +
                        "\" stroke=\"" + bar.colour + "\" stroke-width=\"0.5\"><title>" + bar.name +
                        ": " + runText(run) + "</title></rect>";
            }
            tell(bar.name, runs);
        });
    }
    for (const Lane& marks : markLanes) {
        lane("lane", marks.name, [&](double top) {
            long long count = 0;
            double lastLabel = -1e9;
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                const Mark& m = columns_[i].marks[marks.which];
                if (m.count == 0) {
                    continue;
                }
                count += m.count;
                const double markWidth = std::max(3.0, columnRight(i) - columnLeft(i));
                const double markX = columnMiddle(i) - markWidth / 2;
                const std::string title =
                    framesText(m.first, m.last) + ": " +
                    (m.count == 1 ? "" : std::to_string(m.count) + " times, the first: ") + m.text;
                body += "<rect class=\"mark\"" + box(markX, top, markWidth, markHeight) +
                        " fill=\"" + marks.colour + "\"><title>" + title + "</title></rect>";
                if (marks.which == steps && markX - lastLabel >= 44) {
                    // The scenario's line number under its mark, where there is room.
                    const std::size_t space = m.text.find(' ');
                    const std::size_t colon = m.text.find(':');
                    if (space != std::string::npos && colon != std::string::npos && colon > space) {
                        label(markX + markWidth + 2, laneY + 13,
                              m.text.substr(space + 1, colon - space - 1), "start",
                              " font-size=\"10\"");
                        lastLabel = markX;
                    }
                }
            }
            desc +=
                marks.name + ": " + std::to_string(count) + (count == 1 ? " time. " : " times. ");
        });
    }
    for (std::size_t k = 0; k < findings_.size(); ++k) {
        const std::string native = pictureText(findings_[k]);
        const std::string name = "found: " + native;
        lane("lane finding", name, [&](double top) {
            const auto runs = runsOf([&](std::size_t i) {
                return Span{columns_[i].found[k], firstOf(i), lastOf(i)};
            });
            for (const Run& run : runs) {
                const Span& f = run.frames;
                body += "<rect" + runBox(run, top, markHeight, 3) +
                        " fill=\"url(#found)\" stroke=\"" + purple + "\"><title>" + native +
                        " answered as the game double never does, in " + std::to_string(f.count) +
                        (f.count == 1 ? " frame" : " frames") + " of the " +
                        framesText(f.first, f.last) + "</title></rect>";
            }
            tell(name, runs);
        });
    }
    if (!kindsBeyond_.empty()) {
        label(left, laneY + 13,
              "and " + std::to_string(kindsBeyond_.size()) +
                  " more natives whose answers the game double never gives: see the timeline",
              "start", " font-size=\"11\"");
        laneY += laneHeight;
    }

    // The frame axis, under everything that stands on it.
    const double axisY = laneY + 6;
    body += "<g class=\"frame-axis\"><title>frame axis</title><line" +
            ends(left, axisY, left + plotWidth, axisY) + " stroke=\"#000000\"/>";
    const long long tickStep = static_cast<long long>(roundUp(static_cast<double>(total) / 8));
    for (long long tick = 0; tick <= total; tick += tickStep) {
        const long long frame = std::max<long long>(tick, 1);
        const double px = x(frame) + frameWidth / 2;
        body += "<line" + ends(px, axisY, px, axisY + 5) + " stroke=\"#000000\"/>";
        const bool atTheEnd = px + 40 > width;  // the number stays in the picture
        label(atTheEnd ? width - 4 : px, axisY + 17, std::to_string(frame),
              atTheEnd ? "end" : "middle");
        if (tick > total - tickStep) {
            break;
        }
    }
    label(left - 8, axisY + 17, "frame", "end");
    body += "</g>";
    double bottom = axisY + 30;

    // The replay's first difference and the recording's cut, across the whole height.
    const auto across = [&](double px, const char* colour, const char* dash, const std::string& cls,
                            const std::string& title) {
        body += "<line class=\"" + cls + "\"" + ends(px, chartTop - 6, px, axisY) + " stroke=\"" +
                colour + "\" stroke-width=\"3\"" + dash + "><title>" + title + "</title></line>";
    };
    if (cutFrame_) {
        const double px = x(*cutFrame_ + 1);
        const std::string title =
            "the recording is cut after frame " + std::to_string(*cutFrame_) + ": " + cutWhy_;
        across(px, black, " stroke-dasharray=\"2 3\"", "cut", xmlEscaped(title));
        label(px - 4, chartTop - 10, "cut", "end", " font-weight=\"bold\"");
        bottom += lines(left, bottom, "Cut: " + title, 130, "");
        desc += xmlEscaped(title) + ". ";
    }
    if (differenceFrame_) {
        const double px = x(*differenceFrame_) + frameWidth / 2;
        const std::string frameText =
            "first difference, frame " + std::to_string(*differenceFrame_);
        const std::string told = "First difference in frame " + std::to_string(*differenceFrame_);
        const std::string recorded = xmlEscaped(recorded_);
        const std::string replayed = xmlEscaped(replayed_);
        across(px, vermillion, "", "difference",
               frameText + ": recorded " + recorded + "; replayed " + replayed);
        label(std::min(px + 4, width - 4), chartTop - 10, frameText,
              px + 4 > left + plotWidth - 160 ? "end" : "start",
              " fill=\"#D55E00\" font-weight=\"bold\"");
        label(left, bottom, told + ":", "start", " font-weight=\"bold\"");
        bottom += 16;
        bottom +=
            lines(left + 12, bottom, "recorded: " + recorded_, 105, " font-family=\"monospace\"");
        bottom +=
            lines(left + 12, bottom, "replayed: " + replayed_, 105, " font-family=\"monospace\"");
        bottom += 4;
        desc += told + ": recorded " + recorded + "; replayed " + replayed + ". ";
    }

    // The legend: a swatch and a name for each kind of thing drawn, three to a row.
    body += "<g class=\"legend\"><title>legend</title>";
    label(20, bottom + 4, "Legend", "start", " font-weight=\"bold\"");
    bottom += 12;
    std::size_t keys = 0;
    const auto key = [&](const std::string& swatch, const std::string& name) {
        const std::size_t row = keys / 3;
        const double lx = 20 + static_cast<double>(keys++ % 3) * 320;
        const double ly = bottom + static_cast<double>(row) * 20;
        // The swatch is 14 by 14 at the origin.
        body += "<g transform=\"translate(" + num(lx) + " " + num(ly) + ")\">" + swatch + "</g>";
        label(lx + 20, ly + 11, name, "start");
    };
    const auto barSwatch = [](const std::string& fill, const char* colour) {
        return "<rect y=\"2\" width=\"14\" height=\"10\" fill=\"" + fill + "\" stroke=\"" + colour +
               "\"/>";
    };
    const auto lineSwatch = [](const char* colour, const char* dash) {
        return std::string("<line x1=\"7\" y1=\"0\" x2=\"7\" y2=\"14\" stroke=\"") + colour +
               "\" stroke-width=\"3\"" + dash + "/>";
    };
    key("<line x1=\"0\" y1=\"7\" x2=\"14\" y2=\"7\" stroke=\"#0072B2\" stroke-width=\"2\"/>",
        "distance to the horse");
    key("<line x1=\"0\" y1=\"7\" x2=\"14\" y2=\"7\" stroke=\"#D55E00\" stroke-width=\"2\" "
        "stroke-dasharray=\"4 2\"/>",
        "reach (dashed)");
    key("<rect width=\"14\" height=\"14\" fill=\"url(#inReach)\" stroke=\"#56B4E9\"/>",
        "within reach (hatched)");
    for (const Lane& bar : barLanes) {
        key(barSwatch(bar.fill, bar.colour), bar.name + " (bar)");
    }
    for (const Lane& marks : markLanes) {
        key(std::string("<rect x=\"5\" y=\"1\" width=\"4\" height=\"12\" fill=\"") + marks.colour +
                "\"/>",
            marks.name + " (mark)");
    }
    if (!findings_.empty()) {
        key(barSwatch("url(#found)", purple), "an answer the double never gives (dotted)");
    }
    if (differenceFrame_) {
        key(lineSwatch(vermillion, ""), "first difference (solid line)");
    }
    if (cutFrame_) {
        key(lineSwatch(black, " stroke-dasharray=\"2 3\""), "the recording's cut (dotted line)");
    }
    const std::size_t rows = (keys + 2) / 3;
    bottom += static_cast<double>(rows) * 20 + 10;
    body += "</g>";

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           num(width) + "\" height=\"" + num(bottom) + "\" viewBox=\"0 0 " + num(width) + " " +
           num(bottom) +
           "\" role=\"img\" aria-labelledby=\"title desc\" font-family=\"sans-serif\" "
           "font-size=\"12\">\n<title id=\"title\">" +
           pictureText(heading_) + "</title>\n<desc id=\"desc\">" + desc + pictureText(ending_) +
           "</desc>\n" + patterns + "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n" +
           body + "\n</svg>\n";
}

std::filesystem::path picturePath(const std::string& path) {
    return std::filesystem::absolute(std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size())));
}

void writePicture(const Picture& picture, const std::filesystem::path& at,
                  const std::string& given) {
    const std::string svg = picture.svg();
    // Cleared before the open and after it, so that the reason is the open's or the write's.
    errno = 0;
    std::ofstream file(at, std::ios::binary | std::ios::trunc);
    if (file) {
        errno = 0;
        file.write(svg.data(), static_cast<std::streamsize>(svg.size()));
        file.close();
    }
    if (!file) {
        const int why = errno;
        throw std::runtime_error("the picture could not be written to " + shownName(given) +
                                 (why != 0 ? ": " + std::string(std::strerror(why)) : ""));
    }
}

}  // namespace offhand_sim
