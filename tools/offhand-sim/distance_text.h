// How the timeline shows a distance: few digits, never a text that reads back on the other side
// of the reach than the distance itself.
#pragma once

#include <string>

namespace offhand_sim {

// Two decimals, or as many more as it takes for the printed distance, read back as the float
// the plug-in would hold, to stand on the same side of `reach` as `distance`: at a reach of 3.0
// "3.00" is within it and "3.004" out of it; at 3.6 "3.60" (the float 3.6) is within it and the
// next float up shows "3.6000001".
std::string distanceText(float distance, float reach);

}  // namespace offhand_sim
