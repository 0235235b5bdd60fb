// The cost of one frame of the real controller in its steady states, against a host whose
// natives only give fixed results; beside each, the limit: the same native sequence replayed
// from an array with no logic at all.
//
// Two figures: instructions per frame, counted under Callgrind (`--count` runs the frames it
// counts), which the goal judges because they do not move with the machine; and times,
// measured in short pairs of a plug-in batch and a limit batch so that each pair sees one
// speed of the machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/counters.h"
#include "bench/steady_cases.h"

namespace {

using bench::CaseRunner;
using bench::SteadyCase;

// Callgrind dumps its counts after each call of the measured functions, one file per call,
// numbered from 1; `--count` makes these calls in this order, `--instructions` reads them so.
constexpr std::uint64_t countedFrames = 50;
constexpr int dumpsPerCase = 4;

void runCounted() {
    for (SteadyCase c : bench::steadyCases()) {
        CaseRunner runner(c);
        runner.pluginFrames(countedFrames);
        runner.pluginFrames(2 * countedFrames);
        runner.limitFrames(countedFrames);
        runner.limitFrames(2 * countedFrames);
    }
}

std::optional<double> dumpedInstructions(const std::string& prefix, int dump) {
    std::ifstream in(prefix + "." + std::to_string(dump));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("summary: ", 0) == 0) {
            return std::strtod(line.c_str() + 9, nullptr);
        }
    }
    return std::nullopt;
}

struct Instructions {
    double plugin = 0;
    double limit = 0;
};

// The difference of a run of 2n frames and one of n is n frames without the call around them.
std::optional<Instructions> countedInstructions(const std::string& prefix, int caseIndex) {
    const int first = caseIndex * dumpsPerCase + 1;
    double counts[dumpsPerCase];
    for (int i = 0; i < dumpsPerCase; ++i) {
        const auto count = dumpedInstructions(prefix, first + i);
        if (!count) {
            return std::nullopt;
        }
        counts[i] = *count;
    }
    const double frames = static_cast<double>(countedFrames);
    return Instructions{(counts[1] - counts[0]) / frames, (counts[3] - counts[2]) / frames};
}

using Clock = std::chrono::steady_clock;

double nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

template <typename Run>
double timeBatch(Run run) {
    const auto start = Clock::now();
    run();
    return nanoseconds(Clock::now() - start);
}

double quantile(std::vector<double> values, double q) {
    const auto at =
        values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

struct Timed {
    double pluginNs = 0;
    double limitNs = 0;
    double ratio = 0;
    double ratioLow = 0;  // quartiles of the pair ratios
    double ratioHigh = 0;
    double allocations = 0;
    double opens = 0;
};

// A batch lasts about `batchNs`: far shorter than the seconds for which the machine keeps
// one speed, far longer than reading the clock.
constexpr double batchNs = 50'000;

Timed timePairs(CaseRunner& runner, int pairs) {
    std::uint64_t frames = 1;
    while (timeBatch([&] { runner.pluginFrames(frames); }) < batchNs) {
        frames *= 2;
    }
    for (int i = 0; i < 20; ++i) {
        runner.pluginFrames(frames);
        runner.limitFrames(frames);
    }
    std::vector<double> plugin, limit, ratios;
    plugin.reserve(static_cast<std::size_t>(pairs));
    limit.reserve(static_cast<std::size_t>(pairs));
    ratios.reserve(static_cast<std::size_t>(pairs));
    const auto allocations0 = bench::heapAllocations();
    const auto opens0 = bench::fileOpens();
    for (int i = 0; i < pairs; ++i) {
        const double a = timeBatch([&] { runner.pluginFrames(frames); });
        const double b = timeBatch([&] { runner.limitFrames(frames); });
        plugin.push_back(a / static_cast<double>(frames));
        limit.push_back(b / static_cast<double>(frames));
        ratios.push_back(a / b);
    }
    const double timedFrames = static_cast<double>(frames) * pairs;
    Timed t;
    t.allocations = static_cast<double>(bench::heapAllocations() - allocations0) / timedFrames;
    t.opens = static_cast<double>(bench::fileOpens() - opens0) / timedFrames;
    t.pluginNs = quantile(plugin, 0.5);
    t.limitNs = quantile(limit, 0.5);
    t.ratio = quantile(ratios, 0.5);
    t.ratioLow = quantile(ratios, 0.25);
    t.ratioHigh = quantile(ratios, 0.75);
    return t;
}

// The counters must see what they count, or a 0 in the table would prove nothing.
bool countersWork() {
    const auto allocations = bench::heapAllocations();
    const auto opens = bench::fileOpens();
    auto* volatile text = new std::string(100, 'x');
    delete text;
    std::ifstream("/dev/null").close();  // the way the state file is opened
    return bench::heapAllocations() > allocations && bench::fileOpens() > opens;
}

struct Row {
    std::string name;
    std::optional<Instructions> instructions;
    Timed timed;
    std::size_t calls = 0;
};

void printPerComponent(const std::vector<Row>& rows) {
    for (const char* steady : {"worn_far", "worn_near", "removed"}) {
        const Row* one = nullptr;
        const Row* sixty = nullptr;
        for (const Row& row : rows) {
            one = row.name == std::string(steady) + "/1" ? &row : one;
            sixty = row.name == std::string(steady) + "/60" ? &row : sixty;
        }
        if (one == nullptr || sixty == nullptr) {
            continue;
        }
        std::printf("%-10s per extra component: ", steady);
        if (one->instructions && sixty->instructions) {
            std::printf("%.0f instructions, ",
                        (sixty->instructions->plugin - one->instructions->plugin) / 59.0);
        }
        std::printf("%.1f ns, %.1f native calls\n",
                    (sixty->timed.pluginNs - one->timed.pluginNs) / 59.0,
                    (static_cast<double>(sixty->calls) - static_cast<double>(one->calls)) / 59.0);
    }
}

int usage() {
    std::fprintf(stderr,
                 "usage: frame_bench [--instructions CALLGRIND_OUT] [--pairs N]\n"
                 "       frame_bench --count   (under valgrind --tool=callgrind, see "
                 "scripts/bench)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string instructionsPrefix;
    int pairs = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0 && argc == 2) {
            runCounted();
            return 0;
        } else if (std::strcmp(argv[i], "--instructions") == 0 && i + 1 < argc) {
            instructionsPrefix = argv[++i];
        } else if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) {
            pairs = std::atoi(argv[++i]);
        } else {
            return usage();
        }
    }
    if (pairs < 1) {
        return usage();
    }
    if (!countersWork()) {
        std::fprintf(stderr, "frame_bench: the allocation or file-open counter counts nothing\n");
        return 1;
    }

    std::vector<Row> rows;
    const auto cases = bench::steadyCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        CaseRunner runner(cases[i]);
        Row row{bench::caseName(cases[i]), std::nullopt, timePairs(runner, pairs),
                runner.callsPerFrame()};
        if (!instructionsPrefix.empty()) {
            row.instructions = countedInstructions(instructionsPrefix, static_cast<int>(i));
        }
        rows.push_back(row);
    }

    std::printf("instructions per frame: Callgrind, %llu frames less %llu\n",
                2 * static_cast<unsigned long long>(countedFrames),
                static_cast<unsigned long long>(countedFrames));
    std::printf(
        "time per frame: medians of %d pairs, each a plug-in batch then a limit batch of as many "
        "frames (about %.0f us); pair ratio with its quartiles\n",
        pairs, batchNs / 1000);
    std::printf("%-13s %9s %9s %6s | %9s %9s %6s %11s | %5s %6s %5s\n", "case", "plug-in", "limit",
                "ratio", "plug-in", "limit", "ratio", "quartiles", "calls", "allocs", "opens");
    std::printf("%-13s %26s | %38s |\n", "", "instructions per frame", "ns per frame");
    bool counted = true;
    bool withinGoal = true;
    for (const Row& row : rows) {
        std::printf("%-13s ", row.name.c_str());
        if (row.instructions) {
            const double ratio = row.instructions->plugin / row.instructions->limit;
            withinGoal = withinGoal && ratio <= 1.15;
            std::printf("%9.0f %9.0f %6.3f", row.instructions->plugin, row.instructions->limit,
                        ratio);
        } else {
            counted = false;
            std::printf("%9s %9s %6s", "-", "-", "-");
        }
        const Timed& t = row.timed;
        withinGoal = withinGoal && t.allocations == 0 && t.opens == 0;
        std::printf(" | %9.1f %9.1f %6.2f %5.2f-%5.2f | %5zu %6.2f %5.2f\n", t.pluginNs, t.limitNs,
                    t.ratio, t.ratioLow, t.ratioHigh, row.calls, t.allocations, t.opens);
    }
    printPerComponent(rows);
    if (!counted) {
        std::printf(
            "goal: not judged, instructions were not counted (scripts/bench counts them)\n");
        return 1;
    }
    std::printf(
        "goal (instructions per steady frame <= 1.15 x the limit, no allocation, no file open): "
        "%s\n",
        withinGoal ? "met" : "NOT met");
    return withinGoal ? 0 : 1;
}
