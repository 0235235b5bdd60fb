// Sets up each steady state with the host's fixed results and replays its native sequence.
#include "bench/steady_cases.h"

#include <bit>

#include "src/holster/component_scan.h"
#include "src/holster/holster_controller.h"
#include "src/host/native_catalogue.h"

namespace bench {
namespace {

std::uint64_t floatResult(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// A member of the holster set known only by its hash.
constexpr offhand::Hash wornHolster = offhand::offHandComponentHashes[1];

// Natives answer as in the steady state; every component is the off-hand holster, so each
// is compared against the whole set.
offhand::HolsterState setUp(SteadyCase c) {
    clearFixedResults();
    namespace n = offhand::natives;
    setFixedResult(n::playerPed.hash, 257);
    setFixedResult(n::playerHorse.hash, 514);
    setFixedResult(n::entityCoords.hash, floatResult(1.0f));
    setFixedResult(n::distanceBetweenCoords.hash,
                   floatResult(c.steady == Steady::wornFar ? 50.0f : 1.5f));
    setFixedResult(n::promptGroupOfEntity.hash, 771);
    setFixedResult(n::hashOfName.hash, 0x12345678);
    setFixedResult(n::isWearingCategory.hash, c.steady != Steady::removed);
    setFixedResult(n::componentCount.hash, static_cast<std::uint64_t>(c.components));
    setFixedResult(n::componentAtIndex.hash, static_cast<std::uint32_t>(wornHolster));
    setFixedResult(n::promptRegisterBegin.hash, 1001);
    const bool worn = c.steady != Steady::removed;
    return offhand::HolsterState{wornHolster, worn, worn};
}

}  // namespace

std::vector<SteadyCase> steadyCases() {
    std::vector<SteadyCase> cases;
    for (Steady steady : {Steady::wornFar, Steady::wornNear, Steady::removed}) {
        for (int components : {1, 20, 60}) {
            cases.push_back({steady, components});
        }
    }
    return cases;
}

std::string caseName(SteadyCase c) {
    const char* steady = c.steady == Steady::wornFar    ? "worn_far"
                         : c.steady == Steady::wornNear ? "worn_near"
                                                        : "removed";
    return std::string(steady) + "/" + std::to_string(c.components);
}

CaseRunner::CaseRunner(SteadyCase c) : state_(setUp(c)), prompts_(offhand::createHolsterPrompts()) {
    offhand::runHolsterFrame(state_, prompts_);  // settles the state
    calls_.reserve(4096);
    startCapture(&calls_);
    offhand::runHolsterFrame(state_, prompts_);
    stopCapture();
}

void CaseRunner::pluginFrames(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames; ++i) {
        offhand::runHolsterFrame(state_, prompts_);
    }
}

void CaseRunner::limitFrames(std::uint64_t frames) const {
    for (std::uint64_t i = 0; i < frames; ++i) {
        for (const CapturedCall& call : calls_) {
            nativeInit(call.hash);
            for (std::size_t slot = 0; slot < call.count; ++slot) {
                nativePush64(call.slots[slot]);
            }
            nativeCall();
        }
    }
}

}  // namespace bench
