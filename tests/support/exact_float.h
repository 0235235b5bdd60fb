// A float as text with every digit it needs, so that a failing case at 3.0 and one at the next
// float up (3.00000024) never read the same.
#pragma once

#include <limits>
#include <sstream>
#include <string>

namespace testing_support {

inline std::string exactFloat(float value) {
    std::ostringstream text;
    text.precision(std::numeric_limits<float>::max_digits10);
    text << value;
    return text.str();
}

}  // namespace testing_support
