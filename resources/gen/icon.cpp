// The icon: the clock in small, a dark dial in a metallic ring with four marks and the hands
// at ten past ten, on a transparent ground, in 16 greys.
#include <algorithm>
#include <numbers>

#include "art.h"

namespace artgen {

namespace {

constexpr double kCentre = 15.5;
constexpr double kOuter = 15.3;
constexpr double kInner = 12.4;
constexpr int kSamples = 8;

// 16 colours: black (the picture under the transparent pixels), then greys.
constexpr uint8_t kGreys[16] = {0, 22, 38, 56, 76, 98, 120, 142, 164, 184, 202, 218, 230, 240, 248, 255};

// A stroke from the centre at `degrees` clockwise from 12, reaching `length`, `width` wide.
bool stroke(double dx, double dy, double degrees, double from, double length, double width) {
    const double a = degrees * std::numbers::pi / 180;
    const double along = dx * std::sin(a) - dy * std::cos(a);
    const double across = dx * std::cos(a) + dy * std::sin(a);
    return unevenCapsule(across, along - from, width / 2, width / 2.8, length - from) <= 0;
}

}  // namespace

bool iconInside(double x, double y) { return std::hypot(x - kCentre, y - kCentre) <= kOuter; }

// sRGB grey at a point inside the icon's circle.
double iconAt(double x, double y) {
    const double dx = x - kCentre;
    const double dy = y - kCentre;
    const double r = std::hypot(dx, dy);
    if (r >= kInner) {
        // The ring: light on the upper left, dark on the lower right, dark lines at its edges.
        const double lit = -(dx + dy) / (r * std::numbers::sqrt2);
        const double edge = r < kInner + 0.8 ? 0.55 : r > kOuter - 0.9 ? 0.7 : 1.0;
        return std::clamp((150 + 95 * lit) * edge, 0.0, 255.0);
    }
    if (r <= 1.7) return 200;  // the cap
    if (stroke(dx, dy, 60, 0, 10.6, 1.9) || stroke(dx, dy, 305, 0, 7.2, 2.6)) return 240;
    for (int q = 0; q < 4; ++q) {
        const double a = q * std::numbers::pi / 2;
        const double along = dx * std::sin(a) - dy * std::cos(a);
        const double across = dx * std::cos(a) + dy * std::sin(a);
        if (along >= 8.6 && along <= 11.4 && std::abs(across) <= 0.8) return 215;
    }
    return 26;
}

IconImage icon() {
    IconImage out{Indexed(32, 32, 4), std::vector<uint8_t>(32 * 32, 0)};
    for (uint8_t g : kGreys) out.image.palette.push_back({g, g, g});
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Sample s = sample(x, y, kSamples, iconInside, iconAt);
            if (s.coverage < 0.5) {
                out.transparent[static_cast<size_t>(y) * 32 + x] = 1;
                continue;  // index 0, black, under the mask
            }
            const double value = toSrgb(s.linear);
            int best = 1;
            for (int i = 2; i < 16; ++i)
                if (std::abs(kGreys[i] - value) < std::abs(kGreys[best] - value)) best = i;
            out.image.at(x, y) = static_cast<uint8_t>(best);
        }
    }
    return out;
}

}  // namespace artgen
