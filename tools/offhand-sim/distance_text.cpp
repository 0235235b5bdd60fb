// The timeline's distance digits, held against the reach as the plug-in holds a distance.
#include "tools/offhand-sim/distance_text.h"

#include <charconv>
#include <cmath>

namespace offhand_sim {

std::string distanceText(float distance, float reach) {
    if (std::isnan(distance)) {
        return "nan";  // the C libraries disagree on its sign
    }
    const bool inReach = !(distance > reach);
    constexpr int mostDigits = 9;  // a float next to the reach needs 7
    char text[64];
    for (int digits = 2;; ++digits) {
        const auto end =
            std::to_chars(text, text + sizeof text, distance, std::chars_format::fixed, digits).ptr;
        // As a float, as the plug-in's distance is: a double would put "3.60" past the float 3.6.
        float printed = 0.0f;
        std::from_chars(text, end, printed);
        if (!(printed > reach) == inReach || digits == mostDigits) {
            return std::string(text, end);
        }
    }
}

}  // namespace offhand_sim
