// Sets up each steady state with the host's fixed results and replays its native sequence.
#include "bench/steady_cases.h"

#include <bit>

#include "src/holster/holster_controller.h"

namespace bench {
namespace {

std::uint64_t floatResult(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Natives answer as in the steady state; every component is the off-hand holster, so each
// is compared against the whole set.
offhand::HolsterState setUp(SteadyCase c) {
    clearFixedResults();
    setFixedResult(0x096275889B8E0EE0, 257);                // playerPed
    setFixedResult(0xB48050D326E9A2F3, 514);                // playerHorse
    setFixedResult(0xA86D5F069399F44D, floatResult(1.0f));  // entityCoords
    setFixedResult(0x0BE7F4E3CDBAFB28,                      // distanceBetweenCoords
                   floatResult(c.steady == Steady::wornFar ? 50.0f : 1.5f));
    setFixedResult(0xB796970BD125FCE8, 771);                          // promptGroupOfEntity
    setFixedResult(0xFD340785ADF8CFB7, 0x12345678);                   // hashOfName
    setFixedResult(0xFB4891BD7578CDC1, c.steady != Steady::removed);  // isWearingCategory
    setFixedResult(0x90403E8107B60E81, static_cast<std::uint64_t>(c.components));
    setFixedResult(0x77BA37622E22023B, 0xA5A5989B);  // componentAtIndex
    setFixedResult(0x04F97DE45A519419, 1001);        // promptRegisterBegin
    const bool worn = c.steady != Steady::removed;
    return offhand::HolsterState{0xA5A5989B, worn, worn};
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
