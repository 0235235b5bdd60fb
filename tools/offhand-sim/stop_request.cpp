// The stop flag: one lock-free integer, so that a signal handler may set it.
#include "tools/offhand-sim/stop_request.h"

#include <atomic>

namespace offhand_sim {
namespace {

std::atomic<int> stopRequested{0};  // the exit code asked for; 0: none
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void requestStop(int exitCode) {
    int none = 0;
    stopRequested.compare_exchange_strong(none, exitCode);
}

void stopIfRequested() {
    if (stopRequested.load(std::memory_order_relaxed) == 0) {
        return;
    }
    if (const int exitCode = stopRequested.exchange(0); exitCode != 0) {
        throw Stopped{exitCode};
    }
}

}  // namespace offhand_sim
