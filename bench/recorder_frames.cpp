// The benchmarks again with the recorder build's recording layer (frame_bench_recorder): each
// measured frame ends in the script's wait, where the recorder folds and writes the frame, and
// the recording goes to a file in a folder of its own. The limit's bare native sequence passes
// the same layer with the recorder paused, so the limit stays the bare calls and their wrappers.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "src/holster/holster_controller.h"
#include "src/host/host_api.h"
#include "src/persistence/holster_state_file.h"
#include "src/recorder/recorder.h"

namespace bench::recorder_frames {

void realRunHolsterFrame(offhand::HolsterState&, const offhand::HolsterPrompts&) __asm__(
    "__real__ZN7offhand15runHolsterFrameERNS_12HolsterStateERKNS_14HolsterPromptsE");
void runHolsterFrame(offhand::HolsterState&, const offhand::HolsterPrompts&) __asm__(
    "__wrap__ZN7offhand15runHolsterFrameERNS_12HolsterStateERKNS_14HolsterPromptsE");
void realLimitFrames(const void* runner,
                     std::uint64_t frames) __asm__("__real__ZNK5bench10CaseRunner11limitFramesEm");
void limitFrames(const void* runner,
                 std::uint64_t frames) __asm__("__wrap__ZNK5bench10CaseRunner11limitFramesEm");

void runHolsterFrame(offhand::HolsterState& state, const offhand::HolsterPrompts& prompts) {
    realRunHolsterFrame(state, prompts);
    scriptWait(0);
}

void limitFrames(const void* runner, std::uint64_t frames) {
    offhand::recorder::setPaused(true);
    realLimitFrames(runner, frames);
    offhand::recorder::setPaused(false);
}

namespace {

std::filesystem::path folder;

// Before main: a game folder with Tandrel, and the recording begun as at the script's start.
struct Recording {
    Recording() {
        char name[] = "/tmp/offhand-bench-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            return;
        }
        folder = name;
        std::error_code ignored;
        std::filesystem::create_directory(folder / offhand::holsterStateFolder, ignored);
        if (chdir(name) == 0) {
            offhand::recorder::onEntry();
        }
    }
    ~Recording() {
        offhand::recorder::onUnregister();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
} recording;

}  // namespace
}  // namespace bench::recorder_frames
