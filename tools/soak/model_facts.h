// The plug-in's facts that the frame model keeps its own copy of (the prompt texts, the reach,
// the holster set), probed through the model's answers: a difference that the soak finds then
// names the file to edit and the recipe, when a changed fact is its cause.
#pragma once

#include <string>

namespace soak {

// One line per fact of the plug-in's headers that model/frame_model.cpp no longer holds, each
// naming the header and CONTRIBUTING.md's recipe; empty when the model agrees with them all.
std::string modelFactsDiffering();

}  // namespace soak
