// The recording's claim natively: a program links in one recorder at most.
#include "src/platform/recorder_claim.h"

namespace offhand::platform {

bool anotherRecorderRuns() noexcept {
    return false;
}

void releaseRecording() noexcept {}

}  // namespace offhand::platform
