// The scenario file format: one directive per line, '#' starts a comment. The file is read
// as bytes, the same on every system, and every line must say exactly what it means.
#include "tools/offhand-sim/scenario.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <map>

#include "sim/game_hash.h"
#include "src/holster/component_scan.h"
#include "src/holster/holster_prompts.h"
#include "src/recorder/quoted_text.h"
#include "tools/offhand-sim/nearest_word.h"
#include "tools/offhand-sim/shown_text.h"
#include "tools/offhand-sim/stop_request.h"

namespace offhand_sim {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The prompts a scenario names; their texts are the plug-in's own, so a new text still plays.
struct PromptName {
    std::string_view name;
    std::string_view text;
};
constexpr PromptName promptNames[] = {
    {"remove", offhand::removePromptText},
    {"retrieve", offhand::retrievePromptText},
};

// "remove ("Remove Off-Hand") or retrieve ("Retrieve Off-Hand")"
std::string promptList() {
    std::string out;
    for (const PromptName& p : promptNames) {
        out += std::string(out.empty() ? "" : " or ") + std::string(p.name) + " (" +
               offhand::quoting::quotedText(p.text) + ")";
    }
    return out;
}

std::string knownHolsters() {
    std::string out;
    for (const char* name : offhand::offHandComponentNames) {
        out += std::string(out.empty() ? "" : ", ") + name;
    }
    return out + ", and " + std::to_string(offhand::offHandComponentHashes.size()) +
           " more known by hash only";
}

struct Token {
    std::string text;
    bool quoted = false;
};

// One line of the file, its words and texts read, and the scenario it goes into.
struct Line {
    Scenario& scenario;
    const std::string& file;
    LineNumber line;
    std::vector<Token> t;
    std::string_view written;  // the line without its comment, for the timeline

    [[noreturn]] void fail(const std::string& what) const {
        throw ScenarioError(file + ":" + std::to_string(line) + ": " + what);
    }

    // Words and quoted texts up to a comment; a text must be the last thing on its line.
    void read(std::string_view text) {
        const auto control = std::ranges::find_if(
            text, [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
        if (control != text.end()) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(*control));
            fail("control byte " + std::string(hex) + " at column " +
                 std::to_string(control - text.begin() + 1));
        }
        std::size_t i = 0;
        while (i < text.size() && text[i] != '#') {
            if (isBlank(text[i])) {
                ++i;
            } else if (text[i] == '"') {
                t.push_back({quoted(text, i), true});
                i = std::min(text.find_first_not_of(" \t", i), text.size());
                if (i < text.size() && text[i] != '#') {
                    fail("only a comment may follow a closing quote, not " +
                         shownToken(text.substr(i)));
                }
            } else {
                const std::size_t start = i;
                i = std::min(text.find_first_of(" \t#\"", i), text.size());
                if (i < text.size() && text[i] == '"') {
                    fail("a quote inside the word " +
                         shownToken(text.substr(start, i - start + 1)));
                }
                t.push_back({std::string(text.substr(start, i - start)), false});
            }
        }
        written = text.substr(0, i);
        written.remove_prefix(std::min(written.find_first_not_of(" \t"), written.size()));
        written = written.substr(0, written.find_last_not_of(" \t") + 1);
    }

    float number(std::size_t at) const {
        // [+-] digits [. digits] [e [+-] digits], as from_chars reads a number that starts with a
        // digit or a point: no nan, inf or hexadecimal floats.
        const std::string& s = t[at].text;
        const std::size_t sign = s.starts_with('+') || s.starts_with('-') ? 1 : 0;
        float value = 0.0f;
        const auto [end, error] =
            std::from_chars(s.data() + (s.starts_with('+') ? 1 : 0), s.data() + s.size(), value);
        if (sign == s.size() ||
            std::string_view("0123456789.").find(s[sign]) == std::string_view::npos ||
            end != s.data() + s.size() ||
            (error != std::errc{} && error != std::errc::result_out_of_range)) {
            fail(shownToken(s) + " is not a number");
        }
        if (error == std::errc::result_out_of_range) {
            fail(shownToken(s) + " is out of a float's range");
        }
        return value;
    }

    int frames(std::size_t at) const {
        const std::string& s = t[at].text;
        int value = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (error != std::errc{} || end != s.data() + s.size() || value < 1 ||
            value > maxStepFrames) {
            fail(shownToken(s) + " is not a number of frames (1 to " +
                 std::to_string(maxStepFrames) + ")");
        }
        return value;
    }

    std::uint32_t hash(std::size_t at) const {
        const std::string& s = t[at].text;
        if (t[at].quoted) {
            fail("a game name or 0x hash is a word, not the text " + shownToken(s));
        }
        if (s.starts_with("0x") || s.starts_with("0X")) {
            std::uint32_t value = 0;
            const char* begin = s.data() + 2;
            const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value, 16);
            if (error != std::errc{} || end != s.data() + s.size() || begin == end) {
                fail(shownToken(s) + " is not a 32-bit hexadecimal hash");
            }
            return value;
        }
        return sim::gameHash(s);
    }

    // COMPONENT [in CATEGORY]; a known off-hand holster has its category already.
    sim::OutfitItem item() const {
        const std::uint32_t component = hash(1);
        if (t.size() == 4) {
            return {component, hash(3)};
        }
        const std::uint32_t category = sim::categoryOfComponent(component);
        if (category == 0) {
            fail(shownToken(t[1].text) + " is no off-hand holster the plug-in knows (" +
                 knownHolsters() + "); anything else needs its category: " + t[0].text + " " +
                 shownName(t[1].text) +
                 " in CATEGORY, each a game name or a 0x hash such as 0x1A2B3C4D");
        }
        return {component, category};
    }

    sim::Vec3 point() const { return {number(1), number(2), number(3)}; }

    // A prompt by its name (remove, retrieve) or, quoted, by the text it shows.
    std::string prompt() const {
        const Token& token = t[2];
        for (const PromptName& p : promptNames) {
            if (token.quoted ? token.text == p.text : token.text == p.name) {
                return std::string(p.text);
            }
        }
        fail("no prompt " + shownToken(token.text) + "; there are " + promptList());
    }

    StateFileSetup stateFile() const {
        if (t[1].quoted) {
            return {StateFileSetup::Kind::text, t[1].text};
        }
        return {t[1].text == "none" ? StateFileSetup::Kind::none : StateFileSetup::Kind::noFolder,
                ""};
    }

    Step& step(Step::Kind kind, int frames = 0) {
        return scenario.steps.emplace_back(
            Step{.kind = kind, .line = line, .text = std::string(written), .frames = frames});
    }

    // The text that starts at the quote at `at`, escapes resolved; `at` ends past its close.
    std::string quoted(std::string_view text, std::size_t& at) const {
        using Fault = offhand::quoting::QuotedTextRead::Fault;
        offhand::quoting::QuotedTextRead read = offhand::quoting::readQuotedText(text, at);
        switch (read.fault) {
            case Fault::none:
                at = read.end;
                return std::move(read.text);
            case Fault::badHexEscape:
                fail("\\x takes two hexadecimal digits");
            case Fault::unknownEscape:
                fail("unknown escape " + shownToken(text.substr(read.end, 2)) +
                     " in the text (\\n, \\t, \\\\, \\\" and \\xHH are known)");
            case Fault::unescapedByte:  // only a recording's spelling refuses a byte as itself
            case Fault::noClosingQuote:
                break;
        }
        fail("the text " + shownToken(read.text) + " has no closing quote");
    }
};

// Where a directive may stand: in the start (once, or as often as wanted) or among the steps.
enum class Place { startOnce, startRepeated, step };

// A directive's forms, split by '|'. In a form, a word in capitals takes a value: "TEXT" in
// quotes takes a quoted text, COMPONENT, CATEGORY and PROMPT a word or a text (they say what is
// wrong with either), the others a word; any other word stands as written.
struct Directive {
    std::string_view name;
    std::string_view forms;
    Place place;
    void (*action)(Line&);
};

constexpr Directive directives[] = {
    {"wear", "COMPONENT|COMPONENT in CATEGORY", Place::startRepeated,
     [](Line& l) { l.scenario.wearing.push_back(l.item()); }},
    {"state-file", "none|no-folder|\"TEXT\"", Place::startOnce,
     [](Line& l) { l.scenario.stateFile = l.stateFile(); }},
    {"horse", "X Y Z", Place::startOnce, [](Line& l) { l.scenario.horse = l.point(); }},
    {"horse", "none", Place::startOnce, [](Line& l) { l.scenario.hasHorse = false; }},
    {"player", "X Y Z", Place::startOnce, [](Line& l) { l.scenario.player = l.point(); }},
    {"hold-time", "FRAMES", Place::startOnce, [](Line& l) { l.scenario.holdFrames = l.frames(1); }},

    {"walk-to", "horse FRAMES", Place::step,
     [](Line& l) { l.step(Step::Kind::walkToHorse, l.frames(2)); }},
    {"walk-to", "X Y Z FRAMES", Place::step,
     [](Line& l) {
         const sim::Vec3 target = l.point();
         l.step(Step::Kind::walkTo, l.frames(4)).target = target;
     }},
    {"hold-sprint", "FRAMES", Place::step,
     [](Line& l) { l.step(Step::Kind::holdSprint, l.frames(1)); }},
    {"hold-sprint", "until PROMPT", Place::step,
     [](Line& l) {
         std::string prompt = l.prompt();
         l.step(Step::Kind::holdSprintUntil, holdUntilLimit).prompt = std::move(prompt);
     }},
    {"wait", "FRAMES", Place::step, [](Line& l) { l.step(Step::Kind::wait, l.frames(1)); }},
    {"game-wears", "COMPONENT|COMPONENT in CATEGORY", Place::step,
     [](Line& l) {
         const sim::OutfitItem item = l.item();
         l.step(Step::Kind::gameWears).item = item;
     }},
    {"state-file", "none|no-folder|\"TEXT\"", Place::step,
     [](Line& l) { l.step(Step::Kind::stateFile).stateFile = l.stateFile(); }},
};

// The parts of `text` between any of the `separators`.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of(separators);
        out.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return out;
}

bool isPlaceholder(std::string_view word) {
    return std::ranges::all_of(word, [](char c) { return (c >= 'A' && c <= 'Z') || c == '"'; });
}

// Whether the word stands as written in some form of the directive (so it takes no value).
bool isKeyword(std::string_view name, std::string_view word) {
    return std::ranges::any_of(directives, [&](const Directive& d) {
        return d.name == name && std::ranges::any_of(split(d.forms, " |"), [&](std::string_view w) {
                   return !isPlaceholder(w) && w == word;
               });
    });
}

// Whether the token may stand for the word `want` in a form of the directive `name`.
bool fits(std::string_view name, std::string_view want, const Token& token) {
    if (want == "\"TEXT\"") {
        return token.quoted;
    }
    if (want == "COMPONENT" || want == "CATEGORY" || want == "PROMPT") {
        return token.quoted || !isKeyword(name, token.text);
    }
    if (isPlaceholder(want)) {
        return !token.quoted && !isKeyword(name, token.text);
    }
    return !token.quoted && token.text == want;
}

bool matches(std::string_view name, std::string_view form, const std::vector<Token>& t) {
    const std::vector<std::string_view> want = split(form, " ");
    return t.size() == want.size() + 1 &&
           std::equal(want.begin(), want.end(), t.begin() + 1,
                      [&](std::string_view w, const Token& token) { return fits(name, w, token); });
}

bool inStart(Place place) {
    return place != Place::step;
}

// The directive that the line is; before the first step a directive that may be both
// (state-file) is the start's.
const Directive& choose(const Line& l, bool stepsBegun) {
    if (l.t[0].quoted) {
        l.fail("a line starts with a directive, not the text " + shownToken(l.t[0].text));
    }
    const std::string& verb = l.t[0].text;
    const auto hasForm = [&](bool start) {
        return std::ranges::any_of(directives, [&](const Directive& d) {
            return d.name == verb && inStart(d.place) == start;
        });
    };
    if (!hasForm(true) && !hasForm(false)) {
        std::vector<std::string_view> names;  // a name twice is as near as once
        std::ranges::transform(directives, std::back_inserter(names), &Directive::name);
        const auto nearest = nearestWord(verb, names);
        l.fail("unknown directive " + shownToken(verb) +
               (nearest ? "; the nearest is " + std::string(*nearest) : "") +
               " (every directive: scripts/offhand-sim --help)");
    }
    const bool asStart = !stepsBegun && hasForm(true);
    if (!asStart && !hasForm(false)) {
        l.fail(shownToken(verb) + " sets up the start and must come before the first step");
    }
    std::string forms;
    for (const Directive& d : directives) {
        if (d.name == verb && inStart(d.place) == asStart) {
            for (const std::string_view form : split(d.forms, "|")) {
                if (matches(d.name, form, l.t)) {
                    return d;
                }
                forms += std::string(forms.empty() ? "" : " | ") + verb + " " + std::string(form);
            }
        }
    }
    l.fail("expected: " + forms +
           (forms.find("PROMPT") == std::string::npos ? "" : " (PROMPT: " + promptList() + ")"));
}

}  // namespace

Scenario parseScenario(std::string_view bytes, const std::string& fileName) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);  // the byte-order mark some editors write
    }
    const std::string file = shownName(fileName);
    Scenario scenario;
    // The line of each start directive given once.
    std::map<std::string_view, LineNumber> givenOn;
    LineNumber lineNumber = 0;
    while (!bytes.empty()) {
        stopIfRequested();  // a signal ends the read within a line
        const std::size_t end = bytes.find('\n');
        std::string_view text = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (end != std::string_view::npos && text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        Line line{scenario, file, ++lineNumber, {}, {}};
        line.read(text);
        if (line.t.empty()) {
            continue;
        }
        const Directive& chosen = choose(line, !scenario.steps.empty());
        if (chosen.place == Place::startOnce) {
            const auto [first, isNew] = givenOn.try_emplace(chosen.name, lineNumber);
            if (!isNew) {
                line.fail(shownToken(chosen.name) + " is given twice, on line " +
                          std::to_string(first->second) + " and on line " +
                          std::to_string(lineNumber) + "; the start takes it once");
            }
        }
        chosen.action(line);
        if (chosen.place == Place::step) {
            scenario.mostFrames += scenario.steps.back().frames;
            if (scenario.mostFrames > maxScenarioFrames) {
                line.fail("with this step the scenario comes to " +
                          std::to_string(scenario.mostFrames) + " frames, more than the " +
                          std::to_string(maxScenarioFrames) + " a run may take");
            }
        }
    }
    if (scenario.steps.empty()) {
        throw ScenarioError(file + ": the scenario has no steps");
    }
    return scenario;
}

}  // namespace offhand_sim
