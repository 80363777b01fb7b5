// Where the clock may stand: the rule that keeps its whole disc on a monitor's work area.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace tw {

inline constexpr int32_t kFormPixels = 88;  // the window's width and height

// The place (top-left) itself when the 88 x 88 window lies wholly inside some monitor's work
// area or no monitor is known; otherwise the nearest place wholly inside the work area of the
// nearest monitor: the one the window overlaps most, or, overlapping none, the one at the
// shortest distance (the first of equals). A work area smaller than the window holds its
// top-left corner.
POINT placeOnScreen(POINT place, const std::vector<Monitor>& monitors);

}  // namespace tw
