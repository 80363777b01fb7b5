// The on-screen rule, in 64-bit arithmetic so that any stored place works.
#include "app/screens.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw {

namespace {

// Converts places between logical and device pixels and finds where a square window fits on the
// monitors' work areas. placeOnScreen turns the window and each work area into a Box, ranks the
// areas by overlap and then by distance, and clamps the place into the best one. The functions
// share no state.
struct Box {
    int64_t left, top, right, bottom;
};

Box box(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool contains(const Box& outer, const Box& inner) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

// Both sides must be tested before multiplying: two negative sides, from boxes apart on both axes,
// would give a positive area.
int64_t overlap(const Box& a, const Box& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The square of the shortest distance between two rectangles (0 when they touch or overlap),
// in double: the squares of 32-bit places far apart pass the 64-bit range.
double distance2(const Box& a, const Box& b) {
    const auto dx = static_cast<double>(std::max({b.left - a.right, a.left - b.right, int64_t{0}}));
    const auto dy = static_cast<double>(std::max({b.top - a.bottom, a.top - b.bottom, int64_t{0}}));
    return dx * dx + dy * dy;
}

// std::clamp needs low <= high; a work area smaller than the window breaks that, and low is taken
// instead.
int64_t clampInto(int64_t v, int64_t low, int64_t high) { return high < low ? low : std::clamp(v, low, high); }

// Clamps before converting, since a value outside the 32-bit range has no defined conversion.
// Halves round away from zero.
int32_t rounded(double v) {
    constexpr double kLow = std::numeric_limits<int32_t>::min(), kHigh = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::llround(std::clamp(v, kLow, kHigh)));
}

}  // namespace

// At scale 1.5, 101 becomes 151.5 and so 152; toLogicalPixels turns 152 into 101.33 and so 101
// again.
int32_t toDevicePixels(int32_t logical, double scale) { return scale == 1 ? logical : rounded(logical * scale); }

int32_t toLogicalPixels(int32_t device, double scale) { return scale == 1 ? device : rounded(device / scale); }

POINT placeOnScreen(POINT place, const std::vector<Monitor>& monitors, int32_t size) {
    const Box disc{place.x, place.y, int64_t{place.x} + size, int64_t{place.y} + size};
    const Monitor* nearest = nullptr;
    int64_t bestOverlap = 0;
    double bestDistance = 0;
    for (const Monitor& m : monitors) {
        const Box work = box(m.work);
        if (work.right <= work.left || work.bottom <= work.top) continue;  // no room at all
        if (contains(work, disc)) return place;
        const int64_t o = overlap(work, disc);
        const double d = distance2(work, disc);
        // Once some area overlaps the window, distance no longer counts. The strict comparisons
        // keep the earlier monitor on a tie.
        if (nearest == nullptr || o > bestOverlap || (o == 0 && bestOverlap == 0 && d < bestDistance)) {
            nearest = &m;
            bestOverlap = o;
            bestDistance = d;
        }
    }
    if (nearest == nullptr) return place;
    const Box work = box(nearest->work);
    POINT on;
    // With a work area from 0 to 1920 and size 88, x = 1900 becomes 1832.
    on.x = static_cast<int32_t>(clampInto(place.x, work.left, work.right - size));
    on.y = static_cast<int32_t>(clampInto(place.y, work.top, work.bottom - size));
    return on;
}

}  // namespace tw
