// Text form of the holster state: unsigned decimal component and two 0/1 flags.
#include "src/persistence/holster_state.h"

#include <charconv>
#include <istream>
#include <locale>

namespace offhand {

StateText formatHolsterState(Hash component, bool worn, bool previous) {
    StateText text{};
    char* end =
        std::to_chars(text.bytes, text.bytes + 10, static_cast<std::uint32_t>(component)).ptr;
    *end++ = ' ';
    *end++ = worn ? '1' : '0';
    *end++ = ' ';
    *end++ = previous ? '1' : '0';
    text.size = static_cast<std::size_t>(end - text.bytes);
    return text;
}

// Formatted input in the classic locale gives exactly the field rules of the file: white space
// skipped, optional sign, unsigned magnitude with "-" negating modulo 2^32, flags only 0 or 1,
// and a failed field failing all that follow. Another plug-in's global locale must not change that.
bool parseHolsterState(std::istream& in, HolsterState& state) {
    in.imbue(std::locale::classic());
    in.unsetf(std::ios::boolalpha);
    std::uint32_t component = 0;
    bool worn = false;
    bool previous = false;
    in >> component >> worn >> previous;
    if (in.fail()) {
        return false;
    }
    state = HolsterState{Hash{component}, worn, previous};
    return true;
}

}  // namespace offhand
