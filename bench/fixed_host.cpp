// The six host operations for the benchmarks: no allocation, no logging, a short table of
// fixed results looked up by hash.
#include "bench/fixed_host.h"

#include <array>

namespace bench {
namespace {

struct Fixed {
    std::uint64_t hash;
    UINT64 result;
};

std::array<Fixed, 32> fixedResults{};
std::size_t fixedCount = 0;

CapturedCall pending{};
std::array<UINT64, 3> resultBuffer{};
std::vector<CapturedCall>* capture = nullptr;
std::uint64_t callsMade = 0;

}  // namespace

void setFixedResult(std::uint64_t hash, std::uint64_t result) {
    for (std::size_t i = 0; i < fixedCount; ++i) {
        if (fixedResults[i].hash == hash) {
            fixedResults[i].result = result;
            return;
        }
    }
    fixedResults[fixedCount++] = {hash, result};
}

void clearFixedResults() {
    fixedCount = 0;
}
void startCapture(std::vector<CapturedCall>* calls) {
    capture = calls;
}
void stopCapture() {
    capture = nullptr;
}
std::uint64_t nativeCallsMade() {
    return callsMade;
}

}  // namespace bench

void scriptRegister(HINSTANCE, void (*)()) {}
void scriptUnregister(HINSTANCE) {}
void scriptWait(DWORD) {}

void nativeInit(UINT64 hash) {
    bench::pending.hash = hash;
    bench::pending.count = 0;
}

void nativePush64(UINT64 value) {
    if (bench::pending.count < std::size(bench::pending.slots)) {
        bench::pending.slots[bench::pending.count] = value;
    }
    ++bench::pending.count;
}

UINT64* nativeCall() {
    ++bench::callsMade;
    if (bench::capture != nullptr) {
        bench::capture->push_back(bench::pending);
    }
    UINT64 result = 0;
    for (std::size_t i = 0; i < bench::fixedCount; ++i) {
        if (bench::fixedResults[i].hash == bench::pending.hash) {
            result = bench::fixedResults[i].result;
            break;
        }
    }
    bench::resultBuffer = {result, result, result};
    return bench::resultBuffer.data();
}
