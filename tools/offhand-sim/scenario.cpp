// The scenario file format: one directive per line, '#' starts a comment. The file is read
// as bytes, the same on every system, and every line must say exactly what it means.
#include "tools/offhand-sim/scenario.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>

#include "sim/call_format.h"
#include "sim/native_catalogue.h"
#include "sim/quoted_text.h"

namespace offhand_sim {
namespace {

constexpr int maxFrames = 1'000'000;
// Errors quote at most this much of a token, so that a huge one cannot flood the terminal.
constexpr std::size_t shownLimit = 40;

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

// A token as an error message shows it: quoted, and cut short when long.
std::string shown(std::string_view token) {
    if (token.size() <= shownLimit) {
        return sim::quotedText(token);
    }
    std::size_t cut = shownLimit;
    while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 character
    }
    return sim::quotedText(token.substr(0, cut)) + "... (" + std::to_string(token.size()) +
           " characters)";
}

struct Token {
    std::string text;
    bool quoted = false;
};

class LineReader {
  public:
    LineReader(const std::string& file, int line) : file_(file), line_(line) {}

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
        if (error != std::errc{} || end != s.data() + s.size() || value < 1 || value > maxFrames) {
            fail(shown(s) + " is not a number of frames (1 to " + std::to_string(maxFrames) + ")");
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

    // COMPONENT [in CATEGORY]; a known off-hand holster has its category already.
    sim::OutfitItem item(const std::vector<Token>& t) const {
        const bool withCategory = t.size() == 4 && !t[2].quoted && t[2].text == "in";
        if (t.size() != 2 && !withCategory) {
            fail("expected: " + t[0].text + " COMPONENT [in CATEGORY]");
        }
        const std::uint32_t component = hash(t[1]);
        const std::uint32_t category =
            withCategory ? hash(t[3]) : sim::categoryOfComponent(component);
        if (category == 0) {
            fail("the category of " + shown(t[1].text) + " is not known; add: in CATEGORY");
        }
        return {component, category};
    }

    sim::Vec3 point(const std::vector<Token>& t, std::size_t at) const {
        return {number(t[at]), number(t[at + 1]), number(t[at + 2])};
    }

    // state-file none | state-file no-folder | state-file "TEXT"
    StateFileSetup stateFile(const std::vector<Token>& t) const {
        if (t.size() == 2 && t[1].quoted) {
            return {StateFileSetup::Kind::text, t[1].text};
        }
        if (t.size() == 2 && t[1].text == "none") {
            return {StateFileSetup::Kind::none, ""};
        }
        if (t.size() == 2 && t[1].text == "no-folder") {
            return {StateFileSetup::Kind::noFolder, ""};
        }
        fail("expected: state-file none | no-folder | \"TEXT\"");
    }

  private:
    // The text that starts at the quote at `at`, escapes resolved; `at` ends past its close.
    std::string text(std::string_view line, std::size_t& at) const {
        sim::QuotedTextRead read = sim::readQuotedText(line, at);
        switch (read.fault) {
            case sim::QuotedTextRead::Fault::none:
                at = read.end;
                return std::move(read.text);
            case sim::QuotedTextRead::Fault::badHexEscape:
                fail("\\x takes two hexadecimal digits");
            case sim::QuotedTextRead::Fault::unknownEscape:
                fail("unknown escape " + shown(line.substr(read.end, 2)) +
                     " in the text (\\n, \\t, \\\\, \\\" and \\xHH are known)");
            case sim::QuotedTextRead::Fault::noClosingQuote:
                break;
        }
        fail("the text " + shown(read.text) + " has no closing quote");
    }

    const std::string& file_;
    int line_;
};

// Whether the tokens are exactly of this shape: "_" any word, "\"" a text, else that word.
bool shaped(const std::vector<Token>& t, std::initializer_list<std::string_view> shape) {
    if (t.size() != shape.size()) {
        return false;
    }
    std::size_t i = 0;
    for (const std::string_view want : shape) {
        const Token& token = t[i++];
        if (want == "\"" ? !token.quoted : token.quoted || (want != "_" && token.text != want)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Scenario parseScenario(std::string_view bytes, const std::string& fileName) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);  // the byte-order mark some editors write
    }
    Scenario scenario;
    bool sawStep = false;
    int lineNumber = 0;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        ++lineNumber;
        const LineReader r(fileName, lineNumber);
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
        const std::string& verb = t[0].text;
        auto setup = [&] {
            if (sawStep) {
                r.fail(shown(verb) + " sets up the start and must come before the first step");
            }
        };
        Step step;
        step.line = lineNumber;
        step.text = written;

        if (verb == "wear") {
            setup();
            scenario.wearing.push_back(r.item(t));
        } else if (verb == "horse") {
            setup();
            if (shaped(t, {"horse", "none"})) {
                scenario.hasHorse = false;
            } else if (shaped(t, {"horse", "_", "_", "_"})) {
                scenario.horse = r.point(t, 1);
            } else {
                r.fail("expected: horse X Y Z | horse none");
            }
        } else if (verb == "player") {
            setup();
            if (!shaped(t, {"player", "_", "_", "_"})) {
                r.fail("expected: player X Y Z");
            }
            scenario.player = r.point(t, 1);
        } else if (verb == "hold-time") {
            setup();
            if (!shaped(t, {"hold-time", "_"})) {
                r.fail("expected: hold-time FRAMES");
            }
            scenario.holdFrames = r.frames(t[1]);
        } else if (verb == "state-file" && !sawStep) {
            scenario.stateFile = r.stateFile(t);
        } else {
            sawStep = true;
            if (shaped(t, {"walk-to", "horse", "_"})) {
                step.kind = Step::Kind::walkToHorse;
                step.frames = r.frames(t[2]);
            } else if (verb == "walk-to") {
                if (!shaped(t, {"walk-to", "_", "_", "_", "_"})) {
                    r.fail("expected: walk-to horse FRAMES | walk-to X Y Z FRAMES");
                }
                step.kind = Step::Kind::walkTo;
                step.target = r.point(t, 1);
                step.frames = r.frames(t[4]);
            } else if (shaped(t, {"hold-sprint", "until", "\""})) {
                step.kind = Step::Kind::holdSprintUntil;
                step.prompt = t[2].text;
                if (step.prompt != "Remove Off-Hand" && step.prompt != "Retrieve Off-Hand") {
                    r.fail("no prompt " + shown(step.prompt));
                }
            } else if (verb == "hold-sprint") {
                if (!shaped(t, {"hold-sprint", "_"}) || t[1].text == "until") {
                    r.fail("expected: hold-sprint FRAMES | hold-sprint until \"PROMPT TEXT\"");
                }
                step.kind = Step::Kind::holdSprint;
                step.frames = r.frames(t[1]);
            } else if (verb == "wait") {
                if (!shaped(t, {"wait", "_"})) {
                    r.fail("expected: wait FRAMES");
                }
                step.kind = Step::Kind::wait;
                step.frames = r.frames(t[1]);
            } else if (verb == "game-wears") {
                step.kind = Step::Kind::gameWears;
                step.item = r.item(t);
            } else if (verb == "state-file") {
                step.kind = Step::Kind::stateFile;
                step.stateFile = r.stateFile(t);
            } else {
                r.fail("unknown directive " + shown(verb));
            }
            scenario.steps.push_back(step);
        }
    }
    if (scenario.steps.empty()) {
        throw ScenarioError(fileName + ": the scenario has no steps");
    }
    return scenario;
}

Scenario loadScenario(const std::string& path) {
    // A folder opens as a stream on some systems and not on others: refuse it before.
    std::error_code ignored;
    std::ifstream in;
    if (!std::filesystem::is_directory(path, ignored)) {
        in.open(path, std::ios::binary);
    }
    const std::string bytes =
        in.is_open() ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
    if (!in.is_open() || in.bad()) {
        throw ScenarioError(path + ": cannot be opened");
    }
    Scenario scenario = parseScenario(bytes, path);
    const auto slash = path.find_last_of("/\\");
    scenario.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return scenario;
}

}  // namespace offhand_sim
