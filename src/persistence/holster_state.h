// The holster's persisted values and their text form in the state file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "src/host/game_types.h"

namespace offhand {

struct HolsterState {
    Hash holsterComponent{0};  // the outfit component; 0 while none is recorded
    bool offHandWorn = false;
    // offHandWorn as it stood at the last start-of-frame synchronisation. The frame saves
    // whenever the two differ, so every change of the worn flag (by an action or by a load) is
    // saved again at the top of the next frame with both flags equal; until then the file's
    // third field tells that the change has not yet been synchronised.
    bool previousWorn = false;

    friend bool operator==(const HolsterState&, const HolsterState&) = default;
};

// The written form: "<component> <worn> <previous>", 5 to 14 bytes, no line break.
struct StateText {
    char bytes[14];
    std::size_t size;
};
StateText formatHolsterState(Hash component, bool worn, bool previous);

// Reads the three fields from a freshly opened stream; false when any of them cannot be read.
// Only a complete read changes `state`.
bool parseHolsterState(std::istream& in, HolsterState& state);

}  // namespace offhand
