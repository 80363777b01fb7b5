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
#include "geometry.h"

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
constexpr int kSamples = 8;       // per 1x pixel and axis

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

// x to the power 4 * quarters, by squaring: the highlights' powers (12 and 16) cost a few
// multiplications rather than a pow each.
double power4(double x, int quarters) {
    const double x2 = x * x, x4 = x2 * x2;
    double out = 1;
    for (int i = 0; i < quarters; ++i) out *= x4;
    return out;
}

// Metal lit by kLight: a dim ambient part, a diffuse part and a sharp highlight (its power a
// multiple of 4).
double metal(Vec3 normal, double ambient, double diffuse, double shine, int power) {
    const double d = std::max(0.0, dot(normal, kLight));
    const double h = power4(std::max(0.0, dot(normal, kHalfway)), power / 4);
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

// Hour marks 1, 2, 4, 5, 7, 8, 10 and 11: strokes 1.8 px wide on the radii from 28 to 33, each
// given by the sine and cosine of its angle.
struct Direction {
    double sin, cos;
};
const std::array<Direction, 8> kSlanted = [] {
    std::array<Direction, 8> out{};
    const int hours[] = {1, 2, 4, 5, 7, 8, 10, 11};
    for (size_t i = 0; i < out.size(); ++i) {
        const double angle = hours[i] * std::numbers::pi / 6;
        out[i] = {std::sin(angle), std::cos(angle)};
    }
    return out;
}();

bool slantedMark(double dx, double dy) {
    const double r2 = dx * dx + dy * dy;
    if (r2 < 27.5 * 27.5 || r2 > 33.5 * 33.5) return false;  // off the ring the marks lie on
    for (const Direction& d : kSlanted) {
        const double along = dx * d.sin - dy * d.cos;
        const double across = dx * d.cos + dy * d.sin;
        if (std::abs(along - 30.5) <= 2.5 && std::abs(across) <= 0.9) return true;
    }
    return false;
}

// Whether a point lies within `h` of a slanted mark's edge.
bool nearSlantedMark(double dx, double dy, double h) {
    const double r = length(dx, dy);
    if (r < 27.5 - h || r > 34 + 2 * h) return false;
    for (const Direction& d : kSlanted) {
        const double along = std::abs(dx * d.sin - dy * d.cos - 30.5);
        const double across = std::abs(dx * d.cos + dy * d.sin);
        if (along < 2.5 + h && across < 0.9 + h && !(along < 2.5 - h && across < 0.9 - h)) return true;
    }
    return false;
}

// Whether the face is smooth within `h` of a point: no edge of the bezel, its groove or rim, nor
// of a slanted mark lies that near.
bool smoothNear(double x, double y, double h) {
    const double dx = x - kCentre;
    const double dy = y - kCentre;
    const double r = length(dx, dy);
    const double width = kBezelOuter - kBezelInner;
    for (double edge : {kBezelOuter, kBezelOuter - kRim * width, kBezelInner + kGroove * width, kBezelInner})
        if (std::abs(r - edge) < h) return false;
    return r > kBezelInner || !nearSlantedMark(dx, dy, h);
}

// The 12, 3 and 9 o'clock marks: 2 x 5 pixel blocks, edges on pixel edges.
bool squareMark(double x, double y) {
    auto in = [&](double left, double top, double right, double bottom) {
        return x >= left - 0.5 && x <= right + 0.5 && y >= top - 0.5 && y <= bottom + 0.5;
    };
    return in(42, 9, 43, 13) || in(70, 42, 74, 43) || in(10, 42, 14, 43);
}

// The face at a point of the 1x face (pixel centres at whole numbers), in sRGB 0..255, before
// the windows and the cap; `square` says whether the point lies on a square mark.
double faceAt(double x, double y, bool square) {
    const double dx = x - kCentre;
    const double dy = y - kCentre;
    const double r = length(dx, dy);
    if (r > kBezelOuter) {
        // The bezel casts a faint shadow to the lower right.
        const double sr = length(dx - 0.9, dy - 0.9);
        const double shade = std::clamp(1 - (sr - kBezelOuter) / 2.0, 0.0, 1.0);
        return kOutside * (1 - 0.22 * shade * shade);
    }
    if (r >= kBezelInner) return bezel(dx, dy, r);
    if (square || slantedMark(dx, dy)) return kMark;
    // The dial, with the bezel's shadow falling inside its upper-left rim.
    const double towardsLight = -(dx + dy) / (r * std::numbers::sqrt2 + 1e-9);
    const double shadow = std::exp(-(kBezelInner - r) / 1.6) * std::max(0.0, towardsLight);
    return kDial * (1 - 0.5 * shadow) * (1 - 0.15 * (r / kBezelInner) * (r / kBezelInner));
}

// The windows at 6 o'clock: interiors (weekday 34..41, date 44..52, rows 67..73 at 1x) in a
// one-pixel frame, darker on the top and left, lighter on the bottom and right, as if set into
// the dial.
constexpr double kWeekdayFill = 217;
constexpr double kDateFill = 236;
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

Indexed face(double scale) {
    const FaceGeometry g = faceGeometry(scale);
    const int size = g.faceBitmap;
    const double s = g.scale;
    std::vector<double> grey(static_cast<size_t>(size) * size);
    auto at = [&](int x, int y) -> double& { return grey[static_cast<size_t>(y) * size + x]; };

    if (s == 1) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                at(x, y) = toSrgb(sample(
                                      x, y, kSamples, [](double, double) { return true; },
                                      [](double px, double py) { return faceAt(px, py, squareMark(px, py)); })
                                      .linear);
    } else {
        // Device pixels: a device point's place on the 1x face about the dial's centre, the
        // square marks on device pixel edges. Pixels across an edge are sampled at the same
        // density per 1x pixel as the 1x face; elsewhere the face is smooth, and one sample
        // at the pixel's centre is its colour.
        const int samples = std::max(2, static_cast<int>(std::lround(6 / s)));
        const double halfDiagonal = 0.75 / s;  // a device pixel's, in 1x pixels, with a margin
        auto inMark = [&](double px, double py) {
            for (const PixelRect& r : {g.mark12, g.mark3, g.mark9})
                if (px + 0.5 >= r.left && px + 0.5 < r.right && py + 0.5 >= r.top && py + 0.5 < r.bottom) return true;
            return false;
        };
        auto onFace = [&](double px, double py) {
            return faceAt(kCentre + (px + 0.5 - g.centre) / s, kCentre + (py + 0.5 - g.centre) / s, inMark(px, py));
        };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double x1 = kCentre + (x + 0.5 - g.centre) / s, y1 = kCentre + (y + 0.5 - g.centre) / s;
                at(x, y) = smoothNear(x1, y1, halfDiagonal)
                               ? onFace(x, y)
                               : toSrgb(sample(
                                            x, y, samples, [](double, double) { return true; }, onFace)
                                            .linear);
            }
    }

    for (const auto& [w, fill] : {std::pair{g.weekdayWindow, kWeekdayFill}, std::pair{g.dateWindow, kDateFill}}) {
        for (int y = w.top - g.frame; y < w.bottom + g.frame; ++y) {
            for (int x = w.left - g.frame; x < w.right + g.frame; ++x) {
                const bool inner = x >= w.left && x < w.right && y >= w.top && y < w.bottom;
                const bool shadowSide = x < w.left || y < w.top;
                const bool litSide = x >= w.right || y >= w.bottom;
                at(x, y) = inner                   ? fill
                           : shadowSide && litSide ? (kFrameShadow + kFrameLit) / 2
                           : shadowSide            ? kFrameShadow
                                                   : kFrameLit;
            }
        }
    }

    // The cap image at the corner and its mask beside it (columns 0..6 and 7..13, rows 0..6 at
    // 1x): the ball's edge pixels blend towards the dial; where the ball leaves the pixel
    // (nearly) uncovered the image is black and the mask white.
    const double dialLinear = toLinear(kDial);
    const int cap = g.capCell;
    const double capCentre = g.centre - g.capOrigin - 0.5;
    const double capRadius = kCapRadius * s;
    auto inBall = [&](double px, double py) { return length(px - capCentre, py - capCentre) <= capRadius; };
    auto ballAt = [&](double px, double py) {
        return capAt(kCapCentre + (px - capCentre) / s, kCapCentre + (py - capCentre) / s);
    };
    const int capSamples = std::max(4, static_cast<int>(std::lround(16 / s)));
    for (int y = 0; y < cap; ++y) {
        for (int x = 0; x < cap; ++x) {
            const Sample ball = sample(x, y, capSamples, inBall, ballAt);
            const bool shown = ball.coverage >= kCapMinCoverage;
            // Never black where shown: black is the cap image's background alone.
            at(x, y) =
                shown ? std::max(1.0, toSrgb(ball.coverage * ball.linear + (1 - ball.coverage) * dialLinear)) : 0;
            at(x + cap, y) = shown ? 0 : 255;
        }
    }

    std::vector<int> levels(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) levels[i] = static_cast<int>(std::lround(std::clamp(grey[i], 0.0, 255.0)));
    std::set<int> used;
    std::array<bool, 256> seen{};
    for (int level : levels)
        if (!seen[level]) seen[level] = true, used.insert(level);
    assert(used.size() <= 256);
    Indexed out(size, size, 8);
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
