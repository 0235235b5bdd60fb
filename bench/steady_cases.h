// The steady states of one frame, and the two ways the benchmarks run them: the real
// controller, and its captured native sequence replayed with no logic (the limit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/fixed_host.h"
#include "src/holster/holster_prompts.h"
#include "src/persistence/holster_state.h"

namespace bench {

enum class Steady { wornFar, wornNear, removed };

struct SteadyCase {
    Steady steady;
    int components;  // items in the outfit, each the off-hand holster
};

// Every case, in the order the benchmarks run and report them.
std::vector<SteadyCase> steadyCases();
std::string caseName(SteadyCase c);

// One case, set up and settled. The host's fixed results are global, so only the runner made
// last may run frames.
class CaseRunner {
  public:
    explicit CaseRunner(SteadyCase c);

    // The measured code; scripts/bench finds these two by name to count their instructions.
    void pluginFrames(std::uint64_t frames);
    void limitFrames(std::uint64_t frames) const;

    std::size_t callsPerFrame() const { return calls_.size(); }

  private:
    offhand::HolsterState state_;
    offhand::HolsterPrompts prompts_;
    std::vector<CapturedCall> calls_;
};

}  // namespace bench
