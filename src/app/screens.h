// Where the clock may stand: the rule that keeps its whole disc on a monitor's work area.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace tw {

inline constexpr int32_t kFormPixels = 88;  // the window's width and height at 1x

// The stored place is in logical pixels (device pixels at 1x): a screen place at scale s is
// the stored one times s, rounded; a screen place is stored divided by s, rounded, so that a
// place read and stored again is the same number. Clamped to the 32-bit range.
int32_t toDevicePixels(int32_t logical, double scale);
int32_t toLogicalPixels(int32_t device, double scale);

// The place (top-left) itself when the size x size window lies wholly inside some monitor's work
// area or no monitor is known; otherwise the nearest place wholly inside the work area of the
// nearest monitor: the one the window overlaps most, or, overlapping none, the one at the
// shortest distance (the first of equals). A work area smaller than the window holds its
// top-left corner.
POINT placeOnScreen(POINT place, const std::vector<Monitor>& monitors, int32_t size = kFormPixels);

}  // namespace tw
