// The face bitmap: a near-black dial in a rounded metallic bezel lit from the upper left, light
// grey outside it, twelve light hour marks (the 6 o'clock one replaced by the weekday and date
// windows), and in the top-left corner, which the round window never shows, the centre cap (a
// shaded ball) with its mask. All greys: the palette is the set of grey levels used.
#include <algorithm>
#include <array>
#include <cassert>
#include <numbers>
#include <set>

#include "art.h"

namespace artgen {

namespace {

constexpr double kCentre = 42.5;      // the dial's centre, where every hand turns
constexpr double kBezelOuter = 41.8;  // radius of the bezel's outer edge
constexpr double kBezelInner = 37.0;  // radius of the bezel's inner edge, the dial's rim
constexpr double kGroove = 0.14;      // the bezel's inner groove and outer rim, parts of its width
constexpr double kRim = 0.1;
constexpr double kOutside = 240;  // the light grey outside the bezel, the boxes' background
constexpr double kDial = 24;      // the dial, matching the darkest grey of the hands
constexpr double kMark = 222;     // the hour marks
constexpr int kSamples = 8;       // per pixel and axis

// Light from the upper left and above, seen from straight ahead.
struct Vec3 {
    double x, y, z;
};
Vec3 normalized(Vec3 v) {
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
const Vec3 kLight = normalized({-1, -1, 1.4});
const Vec3 kHalfway = normalized({kLight.x, kLight.y, kLight.z + 1});

// Metal lit by kLight: a dim ambient part, a diffuse part and a sharp highlight.
double metal(Vec3 normal, double ambient, double diffuse, double shine, double power) {
    const double d = std::max(0.0, dot(normal, kLight));
    const double h = std::pow(std::max(0.0, dot(normal, kHalfway)), power);
    return std::clamp(ambient + diffuse * d + shine * h, 0.0, 1.0);
}

// The bezel, a rounded ring between a dark groove at its inner edge and a thin dark rim at its
// outer edge: the surface faces the centre at the inner edge, the viewer on its crest and
// outwards at the outer edge. Returns sRGB 0..255.
double bezel(double dx, double dy, double r) {
    const double s = (r - kBezelInner) / (kBezelOuter - kBezelInner);
    const double tilt = (s - 0.5) * std::numbers::pi * 0.9;
    const Vec3 normal{std::sin(tilt) * dx / r, std::sin(tilt) * dy / r, std::cos(tilt)};
    double value = 40 + 215 * metal(normal, 0.16, 0.62, 0.5, 16);
    if (s < kGroove) value *= 0.35 + 0.35 * s / kGroove;
    if (s > 1 - kRim) value *= 0.6;
    return value;
}

// Hour marks 1, 2, 4, 5, 7, 8, 10 and 11: strokes 1.8 px wide on the radii from 28 to 33.
bool slantedMark(double dx, double dy) {
    for (int hour : {1, 2, 4, 5, 7, 8, 10, 11}) {
        const double angle = hour * std::numbers::pi / 6;
        const double along = dx * std::sin(angle) - dy * std::cos(angle);
        const double across = dx * std::cos(angle) + dy * std::sin(angle);
        if (std::abs(along - 30.5) <= 2.5 && std::abs(across) <= 0.9) return true;
    }
    return false;
}

// The 12, 3 and 9 o'clock marks: 2 x 5 pixel blocks, edges on pixel edges.
bool squareMark(double x, double y) {
    auto in = [&](double left, double top, double right, double bottom) {
        return x >= left - 0.5 && x <= right + 0.5 && y >= top - 0.5 && y <= bottom + 0.5;
    };
    return in(42, 9, 43, 13) || in(70, 42, 74, 43) || in(10, 42, 14, 43);
}

// The face at a point, in sRGB 0..255, before the windows and the cap.
double faceAt(double x, double y) {
    const double dx = x - kCentre;
    const double dy = y - kCentre;
    const double r = std::hypot(dx, dy);
    if (r > kBezelOuter) {
        // The bezel casts a faint shadow to the lower right.
        const double sr = std::hypot(dx - 0.9, dy - 0.9);
        const double shade = std::clamp(1 - (sr - kBezelOuter) / 2.0, 0.0, 1.0);
        return kOutside * (1 - 0.22 * shade * shade);
    }
    if (r >= kBezelInner) return bezel(dx, dy, r);
    if (squareMark(x, y) || slantedMark(dx, dy)) return kMark;
    // The dial, with the bezel's shadow falling inside its upper-left rim.
    const double towardsLight = -(dx + dy) / (r * std::numbers::sqrt2 + 1e-9);
    const double shadow = std::exp(-(kBezelInner - r) / 1.6) * std::max(0.0, towardsLight);
    return kDial * (1 - 0.5 * shadow) * (1 - 0.15 * (r / kBezelInner) * (r / kBezelInner));
}

// The windows at 6 o'clock: interiors (weekday 34..41, date 44..52, rows 67..73) in a one-pixel
// frame, darker on the top and left, lighter on the bottom and right, as if set into the dial.
struct Window {
    int left, top, right, bottom;  // the interior, inclusive
    double fill;
};
constexpr std::array<Window, 2> kWindows{{{34, 67, 41, 73, 217}, {44, 67, 52, 73, 236}}};
constexpr double kFrameShadow = 72;
constexpr double kFrameLit = 150;

// The centre cap: a ball of radius 3.1 about (2.5, 2.5) of its 7 x 7 cell, which lands on the
// dial's centre when the cell is drawn at (40, 40).
constexpr double kCapCentre = 2.5;
constexpr double kCapRadius = 3.1;
constexpr double kCapMinCoverage = 0.2;

double capAt(double x, double y) {
    const double dx = (x - kCapCentre) / kCapRadius;
    const double dy = (y - kCapCentre) / kCapRadius;
    const double zz = std::max(0.0, 1 - dx * dx - dy * dy);
    return 30 + 225 * metal({dx, dy, std::sqrt(zz)}, 0.12, 0.75, 0.6, 12);
}

}  // namespace

Indexed face() {
    constexpr int kSize = 87;
    std::vector<double> grey(kSize * kSize);
    auto at = [&](int x, int y) -> double& { return grey[static_cast<size_t>(y) * kSize + x]; };

    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            at(x, y) = toSrgb(sample(
                                  x, y, kSamples, [](double, double) { return true; }, faceAt)
                                  .linear);

    for (const Window& w : kWindows) {
        for (int y = w.top - 1; y <= w.bottom + 1; ++y) {
            for (int x = w.left - 1; x <= w.right + 1; ++x) {
                const bool inner = x >= w.left && x <= w.right && y >= w.top && y <= w.bottom;
                const bool shadowSide = x < w.left || y < w.top;
                const bool litSide = x > w.right || y > w.bottom;
                at(x, y) = inner                   ? w.fill
                           : shadowSide && litSide ? (kFrameShadow + kFrameLit) / 2
                           : shadowSide            ? kFrameShadow
                                                   : kFrameLit;
            }
        }
    }

    // The cap image at columns 0..6 and its mask at 7..13, rows 0..6: the ball's edge pixels
    // blend towards the dial; where the ball leaves the pixel (nearly) uncovered the image is
    // black and the mask white.
    const double dialLinear = toLinear(kDial);
    auto inBall = [](double px, double py) { return std::hypot(px - kCapCentre, py - kCapCentre) <= kCapRadius; };
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const Sample ball = sample(x, y, 16, inBall, capAt);
            const bool shown = ball.coverage >= kCapMinCoverage;
            // Never black where shown: black is the cap image's background alone.
            at(x, y) =
                shown ? std::max(1.0, toSrgb(ball.coverage * ball.linear + (1 - ball.coverage) * dialLinear)) : 0;
            at(x + 7, y) = shown ? 0 : 255;
        }
    }

    std::vector<int> levels(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) levels[i] = static_cast<int>(std::lround(std::clamp(grey[i], 0.0, 255.0)));
    const std::set<int> used(levels.begin(), levels.end());
    assert(used.size() <= 256);
    Indexed out(kSize, kSize, 8);
    std::array<uint8_t, 256> indexOf{};
    for (int level : used) {
        indexOf[level] = static_cast<uint8_t>(out.palette.size());
        const auto v = static_cast<uint8_t>(level);
        out.palette.push_back({v, v, v});
    }
    for (size_t i = 0; i < levels.size(); ++i) out.pixels[i] = indexOf[levels[i]];
    return out;
}

}  // namespace artgen
