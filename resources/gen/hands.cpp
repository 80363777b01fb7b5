// The hands' quarter sheets. A hand is a tapered capsule (the union of discs along its axis,
// the radius shrinking linearly from base to tip), drawn anti-aliased at the angle of every
// frame about the rotation centre of the cell. The shape is symmetric about its own axis, so
// the mirrored copies that fill the other three quadrants are the same hand at the mirrored
// angles. The mask is the image's exact silhouette.
#include <algorithm>
#include <numbers>

#include "art.h"
#include "geometry.h"

namespace artgen {

namespace {

struct Hand {
    int cell;       // c: width and height of one frame at 1x
    int positions;  // n: frames 1..n step from 12 o'clock to 3 o'clock
    // The tapered capsule: disc centres at these distances from the rotation centre (1x pixels).
    double baseDistance, baseRadius;
    double tipDistance, tipRadius;
    Rgb low, high;  // the grey ramp: edge pixels blend towards `low` (the dial), full cover is `high`
    int levels;
};

// Hour hand: 3 px wide at the base tapering to 2, from 2 to 21 px from the centre.
constexpr Hand kHour{24, 18, 3.5, 1.5, 20.0, 1.0, {24, 27, 24}, {222, 223, 222}, 49};
// Minute hand: 2 px wide tapering to 1.5, from 2.5 to 32.5 px from the centre.
constexpr Hand kMinute{36, 15, 3.5, 1.0, 31.75, 0.75, {24, 28, 24}, {228, 224, 233}, 43};

// Coverage below this leaves a pixel to the background, so that the faintest fringe does not
// become a dark halo where the hand crosses the light date windows.
constexpr double kMinCoverage = 0.12;
constexpr int kSamples = 16;  // per 1x pixel and axis

double grey(Rgb c) { return (c.r + c.g + c.b) / 3.0; }

// The hand drawn into cells of `c` device pixels, turning about the point `pivot` pixel edges
// right of the cell's left edge and above its bottom edge, at `scale` device pixels to 1x pixel.
HandSheets draw(const Hand& hand, int c, double pivot, double scale) {
    const int n = hand.positions;
    HandSheets out{Indexed(c, (n + 1) * c, 8), Indexed(c, (n + 1) * c, 4)};
    out.image.palette = {{0, 0, 0}};
    for (const Rgb& level : ramp(hand.low, hand.high, hand.levels)) out.image.palette.push_back(level);
    out.mask.palette = {{255, 255, 255}};
    out.mask.palette.resize(16, Rgb{0, 0, 0});

    const double lowLinear = toLinear(grey(hand.low));
    const double highLinear = toLinear(grey(hand.high));
    // Pixel centres at whole numbers: the pivot's edges less half a pixel.
    const double cx = pivot - 0.5;
    const double cy = c - pivot - 0.5;
    const double baseDistance = hand.baseDistance * scale, baseRadius = hand.baseRadius * scale;
    const double tipDistance = hand.tipDistance * scale, tipRadius = hand.tipRadius * scale;
    // At a larger scale the pixels are smaller: fewer samples give the same smooth edge.
    const int samples = scale == 1 ? kSamples : std::max(3, static_cast<int>(std::lround(kSamples / (2 * scale))));
    for (int f = 0; f <= n; ++f) {
        // Frame f points f * 90 / n degrees clockwise from 12; the quadrant's ends are exact.
        const double angle = f * (std::numbers::pi / 2) / n;
        const double s = f == n ? 1.0 : f == 0 ? 0.0 : std::sin(angle);
        const double k = f == 0 ? 1.0 : f == n ? 0.0 : std::cos(angle);
        // Along the hand: direction (s, -k) on screen; across: (k, s).
        auto distance = [&](double px, double py) {
            const double dx = px - cx;
            const double dy = py - cy;
            const double along = dx * s - dy * k;
            const double across = dx * k + dy * s;
            return unevenCapsule(across, along - baseDistance, baseRadius, tipRadius, tipDistance - baseDistance);
        };
        auto inside = [&](double px, double py) { return distance(px, py) <= 0.0; };
        for (int y = 0; y < c; ++y) {
            for (int x = 0; x < c; ++x) {
                // The distance is exact, so a pixel whose centre lies further than its half
                // diagonal from the edge is wholly outside or wholly inside.
                const double d = distance(x, y);
                if (d > 0.75) continue;
                const double cover = d < -0.75 ? 1.0 : coverage(x, y, samples, inside);
                if (cover < kMinCoverage) continue;
                const double value = toSrgb(cover * highLinear + (1 - cover) * lowLinear);
                const double t = (value - grey(hand.low)) / (grey(hand.high) - grey(hand.low));
                const auto index = static_cast<uint8_t>(1 + std::lround(t * (hand.levels - 1)));
                out.image.at(x, f * c + y) = index;
                out.mask.at(x, f * c + y) = 1;
            }
        }
    }
    return out;
}

}  // namespace

HandSheets hourHand(double scale) {
    const FaceGeometry g = faceGeometry(scale);
    return draw(kHour, g.hour.cell, g.pivot, g.scale);
}

HandSheets minuteHand(double scale) {
    const FaceGeometry g = faceGeometry(scale);
    return draw(kMinute, g.minute.cell, g.pivot, g.scale);
}

Indexed secondHand(const Indexed& minuteImage) {
    // The minute hand's pixels under a dimmer, neutral ramp: the same shape and the same mask.
    Indexed out = minuteImage;
    out.palette = {{0, 0, 0}};
    for (const Rgb& level : ramp({4, 4, 4}, {179, 176, 179}, kMinute.levels)) out.palette.push_back(level);
    return out;
}

}  // namespace artgen
