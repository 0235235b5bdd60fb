// The scenario file format: one directive per line, '#' starts a comment.
#include "scenario.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sim/native_catalogue.h"

namespace offhand_sim {
namespace {

constexpr int maxFrames = 1'000'000;

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

class LineReader {
  public:
    LineReader(const std::string& file, int line) : file_(file), line_(line) {}

    [[noreturn]] void fail(const std::string& what) const {
        throw ScenarioError(file_ + ":" + std::to_string(line_) + ": " + what);
    }

    float number(const std::string& text) const {
        char* end = nullptr;
        errno = 0;
        const float value = std::strtof(text.c_str(), &end);
        if (text.empty() || *end != '\0' || errno != 0) {
            fail("\"" + text + "\" is not a number");
        }
        return value;
    }

    int frames(const std::string& text) const {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end != text.data() + text.size() || value < 1 ||
            value > maxFrames) {
            fail("\"" + text + "\" is not a number of frames (1 to " + std::to_string(maxFrames) +
                 ")");
        }
        return value;
    }

    std::uint32_t hash(const std::string& text) const {
        if (text.starts_with("0x") || text.starts_with("0X")) {
            std::uint32_t value = 0;
            const char* begin = text.data() + 2;
            const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value, 16);
            if (error != std::errc{} || end != text.data() + text.size() || begin == end) {
                fail("\"" + text + "\" is not a 32-bit hexadecimal hash");
            }
            return value;
        }
        return sim::gameHash(text);
    }

    // COMPONENT [in CATEGORY]; a known off-hand holster has its category already.
    sim::OutfitItem item(const std::vector<std::string>& w) const {
        if (w.size() != 2 && !(w.size() == 4 && w[2] == "in")) {
            fail("expected: " + w[0] + " COMPONENT [in CATEGORY]");
        }
        const std::uint32_t component = hash(w[1]);
        const std::uint32_t category =
            w.size() == 4 ? hash(w[3]) : sim::categoryOfComponent(component);
        if (category == 0) {
            fail("the category of \"" + w[1] + "\" is not known; add: in CATEGORY");
        }
        return {component, category};
    }

    sim::Vec3 point(const std::vector<std::string>& w, std::size_t at) const {
        return {number(w[at]), number(w[at + 1]), number(w[at + 2])};
    }

    // state-file none | state-file no-folder | state-file "TEXT" (with \n, \t, \\ and \")
    StateFileSetup stateFile(const std::string& line) const {
        const std::string rest = line.substr(line.find("state-file") + 10);
        const auto w = words(rest);
        if (w.size() == 1 && w[0] == "none") {
            return {StateFileSetup::Kind::none, ""};
        }
        if (w.size() == 1 && w[0] == "no-folder") {
            return {StateFileSetup::Kind::noFolder, ""};
        }
        const auto open = rest.find('"');
        const auto close = rest.rfind('"');
        if (open == std::string::npos || close == open || rest.find_first_not_of(" \t") != open ||
            rest.find_first_not_of(" \t", close + 1) != std::string::npos) {
            fail("expected: state-file none | no-folder | \"TEXT\"");
        }
        std::string text;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (rest[i] != '\\') {
                text += rest[i];
                continue;
            }
            const char next = ++i < close ? rest[i] : '\0';
            switch (next) {
                case 'n':
                    text += '\n';
                    break;
                case 't':
                    text += '\t';
                    break;
                case '\\':
                    text += '\\';
                    break;
                case '"':
                    text += '"';
                    break;
                default:
                    fail("unknown escape in the state file text");
            }
        }
        return {StateFileSetup::Kind::text, text};
    }

  private:
    const std::string& file_;
    int line_;
};

std::string withoutComment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

}  // namespace

Scenario parseScenario(std::istream& in, const std::string& fileName) {
    Scenario scenario;
    bool sawStep = false;
    int lineNumber = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++lineNumber;
        const std::string line = withoutComment(raw);
        const auto w = words(line);
        if (w.empty()) {
            continue;
        }
        const LineReader r(fileName, lineNumber);
        const std::string& verb = w[0];
        auto setup = [&] {
            if (sawStep) {
                r.fail("\"" + verb + "\" sets up the start and must come before the first step");
            }
        };
        auto arity = [&](std::size_t count, const char* usage) {
            if (w.size() != count) {
                r.fail(std::string("expected: ") + usage);
            }
        };
        Step step;
        step.line = lineNumber;
        step.text = line.substr(line.find_first_not_of(" \t"));
        step.text.erase(step.text.find_last_not_of(" \t\r") + 1);

        if (verb == "wear") {
            setup();
            scenario.wearing.push_back(r.item(w));
        } else if (verb == "horse") {
            setup();
            if (w.size() == 2 && w[1] == "none") {
                scenario.hasHorse = false;
            } else {
                arity(4, "horse X Y Z | horse none");
                scenario.horse = r.point(w, 1);
            }
        } else if (verb == "player") {
            setup();
            arity(4, "player X Y Z");
            scenario.player = r.point(w, 1);
        } else if (verb == "hold-time") {
            setup();
            arity(2, "hold-time FRAMES");
            scenario.holdFrames = r.frames(w[1]);
        } else if (verb == "state-file" && !sawStep) {
            scenario.stateFile = r.stateFile(line);
        } else {
            sawStep = true;
            if (verb == "walk-to" && w.size() == 3 && w[1] == "horse") {
                step.kind = Step::Kind::walkToHorse;
                step.frames = r.frames(w[2]);
            } else if (verb == "walk-to") {
                arity(5, "walk-to horse FRAMES | walk-to X Y Z FRAMES");
                step.kind = Step::Kind::walkTo;
                step.target = r.point(w, 1);
                step.frames = r.frames(w[4]);
            } else if (verb == "hold-sprint" && w.size() >= 2 && w[1] == "until") {
                const auto open = line.find('"');
                const auto close = line.rfind('"');
                if (open == std::string::npos || close == open) {
                    r.fail("expected: hold-sprint until \"PROMPT TEXT\"");
                }
                step.kind = Step::Kind::holdSprintUntil;
                step.prompt = line.substr(open + 1, close - open - 1);
                if (step.prompt != "Remove Off-Hand" && step.prompt != "Retrieve Off-Hand") {
                    r.fail("no prompt \"" + step.prompt + "\"");
                }
            } else if (verb == "hold-sprint") {
                arity(2, "hold-sprint FRAMES | hold-sprint until \"PROMPT TEXT\"");
                step.kind = Step::Kind::holdSprint;
                step.frames = r.frames(w[1]);
            } else if (verb == "wait") {
                arity(2, "wait FRAMES");
                step.kind = Step::Kind::wait;
                step.frames = r.frames(w[1]);
            } else if (verb == "game-wears") {
                step.kind = Step::Kind::gameWears;
                step.item = r.item(w);
            } else if (verb == "state-file") {
                step.kind = Step::Kind::stateFile;
                step.stateFile = r.stateFile(line);
            } else {
                r.fail("unknown directive \"" + verb + "\"");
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
    std::ifstream in(path);
    if (!in.is_open()) {
        throw ScenarioError(path + ": cannot be opened");
    }
    Scenario scenario = parseScenario(in, path);
    const auto slash = path.find_last_of("/\\");
    scenario.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return scenario;
}

}  // namespace offhand_sim
