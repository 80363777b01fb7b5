// The artwork generator's shared pieces: palette images, the colour arithmetic of the
// anti-aliased drawing, the BMP and ICO writers, and one function per piece of artwork.
// Everything is drawn from geometry in code, deterministically (no randomness, no state).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace artgen {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A palette image: one colour-table index per pixel, top row first.
struct Indexed {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;      // 4 or 8
    std::vector<Rgb> palette;  // the colour table, at most 1 << bitsPerPixel entries
    std::vector<uint8_t> pixels;

    Indexed() = default;
    Indexed(int w, int h, int bpp) : width(w), height(h), bitsPerPixel(bpp), pixels(static_cast<size_t>(w) * h) {}
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A hand's quarter sheet: the image and its exact silhouette as the mask.
struct HandSheets {
    Indexed image;  // 8 bits per pixel, index 0 = pure black background
    Indexed mask;   // 4 bits per pixel, index 0 = white (background), 1 = black (hand)
};

// The icon's picture and its transparency: transparent[i] != 0 where the AND mask is set.
struct IconImage {
    Indexed image;  // 32 x 32, 4 bits per pixel
    std::vector<uint8_t> transparent;
};

// The artwork at a scale s, device pixels to the pixel of the 1x artwork, in the layout that
// faceGeometry(s) gives (geometry.h); at 1 exactly the embedded bitmaps.
HandSheets hourHand(double scale = 1);           // bitmaps 101 and 107
HandSheets minuteHand(double scale = 1);         // bitmaps 102 and 103
Indexed secondHand(const Indexed& minuteImage);  // bitmap 104
Indexed face(double scale = 1);                  // bitmap 105, the centre cap in its corner
Indexed glyphStrip(double scale = 1);            // bitmap 106
IconImage icon();                                // icon 101
// The icon's geometry, in icon 101's pixel coordinates (pixel centres at whole numbers):
// inside its circle, and the sRGB grey there.
bool iconInside(double x, double y);
double iconAt(double x, double y);
// The icon drawn from that geometry at `size` x `size`, 8-bit RGBA with straight alpha.
std::vector<uint8_t> iconRgba(int size);
inline constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The sizes of the Windows program's icon resource besides icon 101's own 32 x 32 image: the
// small icon at 100 % to 150 %, the large one at 100 % and 150 %, and the shell's largest.
inline constexpr int kWindowsIconSizes[] = {16, 20, 24, 32, 48, 256};

// A BMP file ("BM" header, BITMAPINFOHEADER, colour table, bottom-up rows).
std::vector<uint8_t> bmpFile(const Indexed& image);
// An .ico file holding the one image with its AND mask.
std::vector<uint8_t> icoFile(const IconImage& icon);
// An .ico file holding that image first, then the icon drawn at each of kWindowsIconSizes in
// 32-bit colour with alpha (the 256-pixel one as a PNG, as the shell takes it).
std::vector<uint8_t> icoSetFile(const IconImage& icon);
// A PNG file of 8-bit RGBA pixels, rows top first.
std::vector<uint8_t> pngFile(int width, int height, const std::vector<uint8_t>& rgba);

// ---- Colour arithmetic: blending happens in linear light, values are sRGB 0..255 ----

inline double toLinear(double srgb) {
    const double c = srgb / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double toSrgb(double linear) {
    const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return 255.0 * c;
}

// The pixel centred on (x, y) (pixel centres at whole numbers) sampled on an n x n grid that
// never touches the pixel's edges: the fraction of the samples for which `inside(px, py)`
// holds, and the mean, in linear light, of `srgb(px, py)` over those samples.
struct Sample {
    double coverage = 0;
    double linear = 0;
};

template <typename Inside, typename Srgb>
Sample sample(int x, int y, int n, Inside inside, Srgb srgb) {
    int hits = 0;
    double sum = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double px = x - 0.5 + (i + 0.5) / n;
            const double py = y - 0.5 + (j + 0.5) / n;
            if (!inside(px, py)) continue;
            ++hits;
            sum += toLinear(srgb(px, py));
        }
    }
    return {static_cast<double>(hits) / (n * n), hits == 0 ? 0.0 : sum / hits};
}

template <typename Inside>
double coverage(int x, int y, int n, Inside inside) {
    return sample(x, y, n, inside, [](double, double) { return 0.0; }).coverage;
}

// The colour ramp of `levels` entries from `low` to `high`, each channel interpolated and rounded.
std::vector<Rgb> ramp(Rgb low, Rgb high, int levels);

// The length of (x, y): without hypot's care for overflow, which these small numbers never need.
inline double length(double x, double y) { return std::sqrt(x * x + y * y); }

// Signed distance from p to the "uneven capsule": the union of the discs along the segment
// from (0, 0) with radius ra to (0, h) with radius rb (h > |ra - rb|). Negative inside.
inline double unevenCapsule(double px, double py, double ra, double rb, double h) {
    px = std::abs(px);
    const double b = (ra - rb) / h;
    const double a = std::sqrt(1.0 - b * b);
    const double k = -b * px + a * py;
    if (k < 0.0) return length(px, py) - ra;
    if (k > a * h) return length(px, py - h) - rb;
    return a * px + b * py - ra;
}

}  // namespace artgen
