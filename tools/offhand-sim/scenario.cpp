// The scenario file format: one directive per line, '#' starts a comment. The file is read
// as bytes, the same on every system, and every line must say exactly what it means.
#include "tools/offhand-sim/scenario.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <span>

#include "sim/game_hash.h"
#include "src/holster/component_scan.h"
#include "src/holster/holster_prompts.h"
#include "src/recorder/quoted_text.h"
#include "tools/offhand-sim/nearest_word.h"
#include "tools/offhand-sim/shown_text.h"
#include "tools/offhand-sim/stop_request.h"

namespace offhand_sim {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7F;
}

std::string hexByte(unsigned char c) {
    char out[5];
    std::snprintf(out, sizeof out, "0x%02X", c);
    return out;
}

std::string shown(std::string_view token) {
    return shownToken(token);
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

class LineReader {
  public:
    LineReader(const std::string& file, LineNumber line) : file_(file), line_(line) {}

    [[noreturn]] void fail(const std::string& what) const {
        throw ScenarioError(file_ + ":" + std::to_string(line_) + ": " + what);
    }

    // Words and quoted texts up to a comment; a text must be the last thing on its line.
    std::vector<Token> tokens(std::string_view line, std::string_view& written) const {
        std::vector<Token> out;
        std::size_t i = 0;
        while (i < line.size() && line[i] != '#') {
            if (isBlank(line[i])) {
                ++i;
            } else if (line[i] == '"') {
                out.push_back({text(line, i), true});
                while (i < line.size() && isBlank(line[i])) {
                    ++i;
                }
                if (i < line.size() && line[i] != '#') {
                    fail("only a comment may follow a closing quote, not " + shown(line.substr(i)));
                }
            } else {
                const std::size_t start = i;
                while (i < line.size() && !isBlank(line[i]) && line[i] != '#' && line[i] != '"') {
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    fail("a quote inside the word " + shown(line.substr(start, i - start + 1)));
                }
                out.push_back({std::string(line.substr(start, i - start)), false});
            }
        }
        written = line.substr(0, i);
        while (!written.empty() && isBlank(written.front())) {
            written.remove_prefix(1);
        }
        while (!written.empty() && isBlank(written.back())) {
            written.remove_suffix(1);
        }
        return out;
    }

    float number(const Token& token) const {
        // [+-] digits [. digits] [e [+-] digits], at least one digit before the exponent:
        // no nan, inf or hexadecimal floats.
        const std::string& s = token.text;
        std::size_t i = s.starts_with('+') || s.starts_with('-') ? 1 : 0;
        std::size_t digits = 0;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            ++digits;
        }
        if (i < s.size() && s[i] == '.') {
            for (++i; i < s.size() && isDigit(s[i]); ++i) {
                ++digits;
            }
        }
        if (digits > 0 && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            i += i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') ? 2 : 1;
            const std::size_t exponentStart = i;
            while (i < s.size() && isDigit(s[i])) {
                ++i;
            }
            digits = i == exponentStart ? 0 : digits;
        }
        if (digits == 0 || i != s.size()) {
            fail(shown(s) + " is not a number");
        }
        const char* begin = s.data() + (s.starts_with('+') ? 1 : 0);
        float value = 0.0f;
        const auto [end, error] =
            std::from_chars(begin, s.data() + s.size(), value, std::chars_format::general);
        if (error == std::errc::result_out_of_range) {
            fail(shown(s) + " is out of a float's range");
        }
        if (error != std::errc{} || end != s.data() + s.size()) {
            fail(shown(s) + " is not a number");
        }
        return value;
    }

    int frames(const Token& token) const {
        const std::string& s = token.text;
        int value = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (error != std::errc{} || end != s.data() + s.size() || value < 1 ||
            value > maxStepFrames) {
            fail(shown(s) + " is not a number of frames (1 to " + std::to_string(maxStepFrames) +
                 ")");
        }
        return value;
    }

    std::uint32_t hash(const Token& token) const {
        const std::string& s = token.text;
        if (token.quoted) {
            fail("a game name or 0x hash is a word, not the text " + shown(s));
        }
        if (s.starts_with("0x") || s.starts_with("0X")) {
            std::uint32_t value = 0;
            const char* begin = s.data() + 2;
            const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value, 16);
            if (error != std::errc{} || end != s.data() + s.size() || begin == end) {
                fail(shown(s) + " is not a 32-bit hexadecimal hash");
            }
            return value;
        }
        return sim::gameHash(s);
    }

    // COMPONENT [in CATEGORY] from `at`; a known off-hand holster has its category already.
    sim::OutfitItem item(const std::vector<Token>& t, std::size_t at) const {
        const std::uint32_t component = hash(t[at]);
        if (t.size() == at + 3) {
            return {component, hash(t[at + 2])};
        }
        const std::uint32_t category = sim::categoryOfComponent(component);
        if (category == 0) {
            fail(shown(t[at].text) + " is no off-hand holster the plug-in knows (" +
                 knownHolsters() + "); anything else needs its category: " + t[0].text + " " +
                 shownName(t[at].text) +
                 " in CATEGORY, each a game name or a 0x hash such as 0x1A2B3C4D");
        }
        return {component, category};
    }

    sim::Vec3 point(const std::vector<Token>& t, std::size_t at) const {
        return {number(t[at]), number(t[at + 1]), number(t[at + 2])};
    }

    // A prompt by its name (remove, retrieve) or, quoted, by the text it shows.
    std::string prompt(const Token& token) const {
        for (const PromptName& p : promptNames) {
            if (token.quoted ? token.text == p.text : token.text == p.name) {
                return std::string(p.text);
            }
        }
        fail("no prompt " + shown(token.text) + "; there are " + promptList());
    }

  private:
    // The text that starts at the quote at `at`, escapes resolved; `at` ends past its close.
    std::string text(std::string_view line, std::size_t& at) const {
        using Fault = offhand::quoting::QuotedTextRead::Fault;
        offhand::quoting::QuotedTextRead read = offhand::quoting::readQuotedText(line, at);
        switch (read.fault) {
            case Fault::none:
                at = read.end;
                return std::move(read.text);
            case Fault::badHexEscape:
                fail("\\x takes two hexadecimal digits");
            case Fault::unknownEscape:
                fail("unknown escape " + shown(line.substr(read.end, 2)) +
                     " in the text (\\n, \\t, \\\\, \\\" and \\xHH are known)");
            case Fault::unescapedByte:  // only a recording's spelling refuses a byte as itself
            case Fault::noClosingQuote:
                break;
        }
        fail("the text " + shown(read.text) + " has no closing quote");
    }

    const std::string& file_;
    LineNumber line_;
};

// One line being read, and where it goes in the scenario.
struct Parse {
    Scenario& scenario;
    const LineReader& reader;
    const std::vector<Token>& t;
    LineNumber line;
    std::string_view written;

    Step& step(Step::Kind kind) {
        Step& step = scenario.steps.emplace_back();
        step.kind = kind;
        step.line = line;
        step.text = written;
        return step;
    }
    Step& timedStep(Step::Kind kind, std::size_t framesAt) {
        Step& s = step(kind);
        s.frames = reader.frames(t[framesAt]);
        return s;
    }
    int frames(std::size_t at) const { return reader.frames(t[at]); }
    sim::Vec3 point(std::size_t at) const { return reader.point(t, at); }
    sim::OutfitItem item() const { return reader.item(t, 1); }
    StateFileSetup stateFile() const {
        if (t[1].quoted) {
            return {StateFileSetup::Kind::text, t[1].text};
        }
        return {t[1].text == "none" ? StateFileSetup::Kind::none : StateFileSetup::Kind::noFolder,
                ""};
    }
};

// Where a directive may stand: in the start (once, or as often as wanted) or among the steps.
enum class Place { startOnce, startRepeated, step };

// One form of a directive. In `arguments`, a word in capitals takes a value: "TEXT" in quotes
// takes a quoted text, COMPONENT, CATEGORY and PROMPT a word or a text (they say what is wrong
// with either), the others a word; any other word stands as written.
struct Directive {
    std::string_view name;
    std::string_view arguments;
    Place place;
    void (*action)(Parse&);
};

constexpr Directive directives[] = {
    {"wear", "COMPONENT", Place::startRepeated,
     [](Parse& p) { p.scenario.wearing.push_back(p.item()); }},
    {"wear", "COMPONENT in CATEGORY", Place::startRepeated,
     [](Parse& p) { p.scenario.wearing.push_back(p.item()); }},
    {"state-file", "none", Place::startOnce,
     [](Parse& p) { p.scenario.stateFile = p.stateFile(); }},
    {"state-file", "no-folder", Place::startOnce,
     [](Parse& p) { p.scenario.stateFile = p.stateFile(); }},
    {"state-file", "\"TEXT\"", Place::startOnce,
     [](Parse& p) { p.scenario.stateFile = p.stateFile(); }},
    {"horse", "X Y Z", Place::startOnce, [](Parse& p) { p.scenario.horse = p.point(1); }},
    {"horse", "none", Place::startOnce, [](Parse& p) { p.scenario.hasHorse = false; }},
    {"player", "X Y Z", Place::startOnce, [](Parse& p) { p.scenario.player = p.point(1); }},
    {"hold-time", "FRAMES", Place::startOnce,
     [](Parse& p) { p.scenario.holdFrames = p.frames(1); }},

    {"walk-to", "horse FRAMES", Place::step,
     [](Parse& p) { p.timedStep(Step::Kind::walkToHorse, 2); }},
    {"walk-to", "X Y Z FRAMES", Place::step,
     [](Parse& p) {
         const sim::Vec3 target = p.point(1);
         p.timedStep(Step::Kind::walkTo, 4).target = target;
     }},
    {"hold-sprint", "FRAMES", Place::step,
     [](Parse& p) { p.timedStep(Step::Kind::holdSprint, 1); }},
    {"hold-sprint", "until PROMPT", Place::step,
     [](Parse& p) {
         std::string prompt = p.reader.prompt(p.t[2]);
         Step& step = p.step(Step::Kind::holdSprintUntil);
         step.prompt = std::move(prompt);
         step.frames = holdUntilLimit;
     }},
    {"wait", "FRAMES", Place::step, [](Parse& p) { p.timedStep(Step::Kind::wait, 1); }},
    {"game-wears", "COMPONENT", Place::step,
     [](Parse& p) {
         const sim::OutfitItem item = p.item();
         p.step(Step::Kind::gameWears).item = item;
     }},
    {"game-wears", "COMPONENT in CATEGORY", Place::step,
     [](Parse& p) {
         const sim::OutfitItem item = p.item();
         p.step(Step::Kind::gameWears).item = item;
     }},
    {"state-file", "none", Place::step,
     [](Parse& p) { p.step(Step::Kind::stateFile).stateFile = p.stateFile(); }},
    {"state-file", "no-folder", Place::step,
     [](Parse& p) { p.step(Step::Kind::stateFile).stateFile = p.stateFile(); }},
    {"state-file", "\"TEXT\"", Place::step,
     [](Parse& p) { p.step(Step::Kind::stateFile).stateFile = p.stateFile(); }},
};

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        out.push_back(text.substr(0, space));
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    return out;
}

bool isPlaceholder(std::string_view word) {
    return std::ranges::all_of(word, [](char c) { return (c >= 'A' && c <= 'Z') || c == '"'; });
}

// Whether the word stands as written in some form of the directive (so it takes no value).
bool isKeyword(std::string_view name, std::string_view word) {
    return std::ranges::any_of(directives, [&](const Directive& d) {
        return d.name == name && std::ranges::any_of(words(d.arguments), [&](std::string_view w) {
                   return !isPlaceholder(w) && w == word;
               });
    });
}

bool matches(const Directive& d, const std::vector<Token>& t) {
    const std::vector<std::string_view> want = words(d.arguments);
    if (t.size() != want.size() + 1) {
        return false;
    }
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Token& token = t[i + 1];
        const std::string_view w = want[i];
        if (w == "\"TEXT\"") {
            if (!token.quoted) {
                return false;
            }
        } else if (w == "COMPONENT" || w == "CATEGORY" || w == "PROMPT") {
            if (!token.quoted && isKeyword(d.name, token.text)) {
                return false;
            }
        } else if (isPlaceholder(w)) {
            if (token.quoted || isKeyword(d.name, token.text)) {
                return false;
            }
        } else if (token.quoted || token.text != w) {
            return false;
        }
    }
    return true;
}

bool inStart(Place place) {
    return place != Place::step;
}

// The form of the directive that the line is; before the first step a directive that may be
// both (state-file) is the start's.
const Directive& choose(const LineReader& r, const std::vector<Token>& t, bool stepsBegun) {
    const std::string& verb = t[0].text;
    const auto hasForm = [&](bool start) {
        return std::ranges::any_of(directives, [&](const Directive& d) {
            return d.name == verb && inStart(d.place) == start;
        });
    };
    if (!hasForm(true) && !hasForm(false)) {
        std::vector<std::string_view> names;
        for (const Directive& d : directives) {
            if (std::ranges::find(names, d.name) == names.end()) {
                names.push_back(d.name);
            }
        }
        const auto nearest = nearestWord(verb, names);
        r.fail("unknown directive " + shown(verb) +
               (nearest ? "; the nearest is " + std::string(*nearest) : "") +
               " (every directive: scripts/offhand-sim --help)");
    }
    const bool asStart = !stepsBegun && hasForm(true);
    if (!asStart && !hasForm(false)) {
        r.fail(shown(verb) + " sets up the start and must come before the first step");
    }
    std::string forms;
    for (const Directive& d : directives) {
        if (d.name == verb && inStart(d.place) == asStart) {
            if (matches(d, t)) {
                return d;
            }
            forms +=
                std::string(forms.empty() ? "" : " | ") + verb + " " + std::string(d.arguments);
        }
    }
    r.fail("expected: " + forms +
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
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        ++lineNumber;
        const LineReader r(file, lineNumber);
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (isControl(static_cast<unsigned char>(line[i]))) {
                r.fail("control byte " + hexByte(static_cast<unsigned char>(line[i])) +
                       " at column " + std::to_string(i + 1));
            }
        }
        std::string_view written;
        const std::vector<Token> t = r.tokens(line, written);
        if (t.empty()) {
            continue;
        }
        if (t[0].quoted) {
            r.fail("a line starts with a directive, not the text " + shown(t[0].text));
        }
        const Directive& chosen = choose(r, t, !scenario.steps.empty());
        if (chosen.place == Place::startOnce) {
            const auto [first, isNew] = givenOn.try_emplace(chosen.name, lineNumber);
            if (!isNew) {
                r.fail(shown(chosen.name) + " is given twice, on line " +
                       std::to_string(first->second) + " and on line " +
                       std::to_string(lineNumber) + "; the start takes it once");
            }
        }
        Parse parse{scenario, r, t, lineNumber, written};
        chosen.action(parse);
        if (chosen.place == Place::step) {
            scenario.mostFrames += scenario.steps.back().frames;
            if (scenario.mostFrames > maxScenarioFrames) {
                r.fail("with this step the scenario comes to " +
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
