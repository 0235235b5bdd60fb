// A host stand-in for measuring: natives do nothing but give a fixed result per native, so
// that what is measured is the plug-in's own work around its calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/host/host_api.h"

namespace bench {

// The result that every call of the native `hash` gives, until changed.
void setFixedResult(std::uint64_t hash, std::uint64_t result);
void clearFixedResults();

// One recorded native call: its hash and argument slots.
struct CapturedCall {
    std::uint64_t hash;
    std::uint64_t slots[13];
    std::size_t count;
};

// While capturing, every call is appended to `calls` (which must have room reserved).
void startCapture(std::vector<CapturedCall>* calls);
void stopCapture();

std::uint64_t nativeCallsMade();

}  // namespace bench
