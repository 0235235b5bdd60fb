// The cost of one frame of the real controller in its steady states, against a host whose
// natives only give fixed results; beside each, the limit: the same native sequence replayed
// from an array with no logic at all.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "counters.h"
#include "fixed_host.h"
#include "holster/holster_controller.h"

namespace {

using offhand::HolsterState;

enum class Steady { wornFar, wornNear, removed };

constexpr const char* steadyName(Steady s) {
    return s == Steady::wornFar ? "worn_far" : s == Steady::wornNear ? "worn_near" : "removed";
}

std::uint64_t floatResult(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Natives answer as in the steady state; the outfit has `components` items, each the
// off-hand holster, so every one is compared against the whole set.
HolsterState setUp(Steady steady, int components) {
    bench::clearFixedResults();
    bench::setFixedResult(0x096275889B8E0EE0, 257);                // playerPed
    bench::setFixedResult(0xB48050D326E9A2F3, 514);                // playerHorse
    bench::setFixedResult(0xA86D5F069399F44D, floatResult(1.0f));  // entityCoords
    bench::setFixedResult(0x0BE7F4E3CDBAFB28,                      // distanceBetweenCoords
                          floatResult(steady == Steady::wornFar ? 50.0f : 1.5f));
    bench::setFixedResult(0xB796970BD125FCE8, 771);                        // promptGroupOfEntity
    bench::setFixedResult(0xFD340785ADF8CFB7, 0x12345678);                 // hashOfName
    bench::setFixedResult(0xFB4891BD7578CDC1, steady != Steady::removed);  // isWearingCategory
    bench::setFixedResult(0x90403E8107B60E81, static_cast<std::uint64_t>(components));
    bench::setFixedResult(0x77BA37622E22023B, 0xA5A5989B);  // componentAtIndex
    bench::setFixedResult(0x04F97DE45A519419, 1001);        // promptRegisterBegin
    const bool worn = steady != Steady::removed;
    return HolsterState{0xA5A5989B, worn, worn};
}

struct Measured {
    double pluginNs = 0;
    double limitNs = 0;
    double calls = 0;
    double allocations = 0;
    double opens = 0;
};
std::map<std::string, Measured> table;

std::string caseName(Steady steady, int components) {
    return std::string(steadyName(steady)) + "/" + std::to_string(components);
}

void pluginFrame(benchmark::State& st, Steady steady, int components) {
    HolsterState state = setUp(steady, components);
    const offhand::HolsterPrompts prompts = offhand::createHolsterPrompts();
    offhand::runHolsterFrame(state, prompts);  // settles the state before measuring
    const auto calls0 = bench::nativeCallsMade();
    const auto allocations0 = bench::heapAllocations();
    const auto opens0 = bench::fileOpens();
    for (auto _ : st) {
        offhand::runHolsterFrame(state, prompts);
    }
    const double frames = static_cast<double>(st.iterations());
    Measured& m = table[caseName(steady, components)];
    m.calls = static_cast<double>(bench::nativeCallsMade() - calls0) / frames;
    m.allocations = static_cast<double>(bench::heapAllocations() - allocations0) / frames;
    m.opens = static_cast<double>(bench::fileOpens() - opens0) / frames;
    st.counters["calls/frame"] = m.calls;
    st.counters["allocs/frame"] = m.allocations;
    st.counters["opens/frame"] = m.opens;
}

void limitFrame(benchmark::State& st, Steady steady, int components) {
    HolsterState state = setUp(steady, components);
    const offhand::HolsterPrompts prompts = offhand::createHolsterPrompts();
    offhand::runHolsterFrame(state, prompts);
    std::vector<bench::CapturedCall> calls;
    calls.reserve(4096);
    bench::startCapture(&calls);
    offhand::runHolsterFrame(state, prompts);
    bench::stopCapture();
    for (auto _ : st) {
        for (const bench::CapturedCall& call : calls) {
            nativeInit(call.hash);
            for (std::size_t i = 0; i < call.count; ++i) {
                nativePush64(call.slots[i]);
            }
            benchmark::DoNotOptimize(nativeCall());
        }
    }
    st.counters["calls/frame"] = static_cast<double>(calls.size());
}

class TableReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") {
                continue;
            }
            const std::string name = run.run_name.function_name;
            const auto slash = name.find('/');
            const std::string kind = name.substr(0, slash);
            Measured& m = table[name.substr(slash + 1)];
            (kind == "plugin" ? m.pluginNs : m.limitNs) = run.GetAdjustedRealTime();
        }
    }
};

}  // namespace

// The counters must see what they count, or a 0 in the table would prove nothing.
bool countersWork() {
    const auto allocations = bench::heapAllocations();
    const auto opens = bench::fileOpens();
    auto* text = new std::string(100, 'x');
    benchmark::DoNotOptimize(text);
    delete text;
    std::ifstream("/dev/null").close();  // the way the state file is opened
    return bench::heapAllocations() > allocations && bench::fileOpens() > opens;
}

int main(int argc, char** argv) {
    if (!countersWork()) {
        std::fprintf(stderr, "frame_bench: the allocation or file-open counter counts nothing\n");
        return 1;
    }
    for (Steady steady : {Steady::wornFar, Steady::wornNear, Steady::removed}) {
        for (int components : {1, 20, 60}) {
            const std::string name = caseName(steady, components);
            benchmark::RegisterBenchmark(("plugin/" + name).c_str(), pluginFrame, steady,
                                         components)
                ->Unit(benchmark::kNanosecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark(("limit/" + name).c_str(), limitFrame, steady, components)
                ->Unit(benchmark::kNanosecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
        }
    }
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nmedians of 7 runs\n%-14s %12s %12s %7s %12s %13s %12s\n", "case", "plug-in ns",
                "limit ns", "ratio", "calls/frame", "allocs/frame", "opens/frame");
    bool withinGoal = true;
    for (const auto& [name, m] : table) {
        if (m.pluginNs == 0 || m.limitNs == 0) {
            continue;
        }
        const double ratio = m.pluginNs / m.limitNs;
        withinGoal = withinGoal && ratio <= 1.15 && m.allocations == 0 && m.opens == 0;
        std::printf("%-14s %12.1f %12.1f %7.3f %12.0f %13.2f %12.2f\n", name.c_str(), m.pluginNs,
                    m.limitNs, ratio, m.calls, m.allocations, m.opens);
    }
    for (const char* steady : {"worn_far", "worn_near", "removed"}) {
        const auto one = table.find(std::string(steady) + "/1");
        const auto sixty = table.find(std::string(steady) + "/60");
        if (one != table.end() && sixty != table.end() && one->second.pluginNs > 0) {
            std::printf("%-10s per extra component: %.1f ns, %.1f native calls\n", steady,
                        (sixty->second.pluginNs - one->second.pluginNs) / 59.0,
                        (sixty->second.calls - one->second.calls) / 59.0);
        }
    }
    std::printf("goal (ratio <= 1.15, no allocation, no file open per steady frame): %s\n",
                withinGoal ? "met" : "NOT met");
    return 0;
}
