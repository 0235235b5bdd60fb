// A native call of the game double's trace as the recording keeps it.
#include "tools/offhand-sim/recorded_call.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "src/host/native_catalogue.h"

namespace offhand_sim {

// Turns one call traced by the game double into the form a recording uses, taking each argument's
// kind from the catalogue entry found by the call's hash.
offhand::recording::RecordedCall recordedCallOf(const sim::HostCall& call) {
    namespace rec = offhand::recording;
    rec::RecordedCall recorded;
    const offhand::NativeInfo* native = offhand::findNativeInfo(call.hash);
    recorded.native = native;
    std::vector<std::uint64_t> buffers;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        rec::RecordedArgument argument;
        // A native the catalogue lacks, or an argument past its parameters, gets kind text and so
        // ends in the last branch, kept as its raw slot.
        argument.kind = native != nullptr && i < native->params.size() ? native->params[i]
                                                                       : offhand::NativeKind::text;
        if (argument.kind == offhand::NativeKind::string) {
            argument.text = call.strings.at(i);
        } else if (argument.kind == offhand::NativeKind::buffer) {
            // Slots 0x50, 0x90, 0x50 become buffers 1, 2, 1, so two calls compare alike when they
            // share buffers in the same pattern, whatever the slot values are.
            auto at = std::ranges::find(buffers, call.args[i]);
            if (at == buffers.end()) {
                at = buffers.insert(buffers.end(), call.args[i]);
            }
            argument.buffer = static_cast<unsigned>(at - buffers.begin()) + 1;
        } else {
            argument.slot = call.args[i];
        }
        recorded.arguments.push_back(std::move(argument));
    }
    for (std::size_t i = 0; i < call.result.size(); ++i) {
        recorded.answer[i] = call.result[i];
    }
    return recorded;
}

}  // namespace offhand_sim
