// The glyph strip: the day digits 0 to 9 (4 x 7 each, every fifth column a gap) on the date
// window's grey, then the weekday names 日 月 火 水 木 金 土 (7 x 7 each in cells of 8) on the
// weekday window's grey. At 1x pixel art, one string per row; at any other scale the same
// glyphs as strokes of a pen one 1x pixel wide through the centres of the pixel art's pixels,
// drawn anti-aliased into the cells that faceGeometry gives.
#include <algorithm>
#include <array>
#include <cassert>
#include <initializer_list>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "art.h"
#include "geometry.h"

namespace artgen {

namespace {

using Glyph = std::array<std::string_view, 7>;

// Digits: '#' black stroke, '+' and '.' the grey edge pixels of the curves, darker and lighter.
constexpr std::array<Glyph, 10> kDigits{{
    {".##.", "#  #", "#  #", "#  #", "#  #", "#  #", ".##."},
    {" +# ", "+## ", "  # ", "  # ", "  # ", "  # ", "  # "},
    {".##.", "#  #", "   #", "  #+", " #+ ", "#+  ", "####"},
    {".##.", "#  #", "   #", " ##.", "   #", "#  #", ".##."},
    {"  +#", " +##", "+# #", "#  #", "####", "   #", "   #"},
    {"####", "#   ", "###.", "   #", "   #", "#  #", ".##."},
    {".##.", "#   ", "#   ", "###.", "#  #", "#  #", ".##."},
    {"####", "   #", "  +#", "  #+", " +# ", " #  ", " #  "},
    {".##.", "#  #", "#  #", ".##.", "#  #", "#  #", ".##."},
    {".##.", "#  #", "#  #", ".###", "   #", "   #", ".##."},
}};

// Weekdays, Sunday first: '#' the glyph's ink (red for Sunday, blue for Saturday, else black),
// 'o' a dark grey for the slanting strokes of the black ones.
constexpr std::array<Glyph, 7> kWeekdays{{
    {" ##### ", " #   # ", " #   # ", " ##### ", " #   # ", " #   # ", " ##### "},  // 日
    {" ##### ", " #   # ", " ##### ", " #   # ", " ##### ", " #   # ", "o   ## "},  // 月
    {"   #   ", "o  #  o", " o # o ", "   #   ", "  # #  ", " #   # ", "#     #"},  // 火
    {"   #   ", "   #  o", "## # o ", " o ##  ", "o  # o ", "   #  #", "  ##   "},  // 水
    {"   #   ", "   #   ", "#######", "  ###  ", " o # o ", "o  #  o", "   #   "},  // 木
    {"   #   ", "  o o  ", " o###o ", "o  #  o", " ##### ", " o # o ", "#######"},  // 金
    {"   #   ", "   #   ", " ##### ", "   #   ", "   #   ", "   #   ", "#######"},  // 土
}};

enum Colour : uint8_t {
    kDateGround,     // the date window's grey
    kWeekdayGround,  // the weekday window's grey
    kBlack,
    kDigitMid,
    kDigitLight,
    kInkSoft,  // slanting strokes of the black weekday glyphs
    kSundayRed,
    kSaturdayBlue,
    kColours
};

constexpr std::array<Rgb, kColours> kPalette{{
    {236, 235, 235},
    {217, 217, 217},
    {0, 0, 0},
    {132, 131, 131},
    {184, 183, 183},
    {88, 88, 88},
    {225, 30, 20},
    {30, 70, 235},
}};

// Paints `glyph` with its left edge at column `left`: a space is `ground`, a character listed
// in `inks` its colour.
void put(Indexed& strip, int left, const Glyph& glyph, uint8_t ground,
         std::initializer_list<std::pair<char, uint8_t>> inks) {
    for (int y = 0; y < 7; ++y) {
        for (size_t x = 0; x < glyph[y].size(); ++x) {
            uint8_t colour = ground;
            for (auto [ch, ink] : inks)
                if (glyph[y][x] == ch) colour = ink;
            strip.at(left + static_cast<int>(x), y) = colour;
        }
    }
}

}  // namespace

namespace {

// A glyph as strokes: each a polyline through points of the pixel art's grid (pixel centres at
// whole numbers, x to the right, y downwards).
struct Point {
    double x, y;
};
using Strokes = std::vector<std::vector<Point>>;

const std::array<Strokes, 10> kDigitStrokes{{
    {{{1, 0}, {2, 0}, {3, 1}, {3, 5}, {2, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}},
    {{{0.2, 1.3}, {2, 0}, {2, 6}}},
    {{{0, 1}, {1, 0}, {2, 0}, {3, 1}, {3, 2.2}, {0, 5.6}, {0, 6}, {3, 6}}},
    {{{0, 1}, {1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}}, {{2, 3}, {3, 4}, {3, 5}, {2, 6}, {1, 6}, {0, 5}}},
    {{{3, 6}, {3, 0}, {0, 3.2}, {0, 4}, {3, 4}}},
    {{{3, 0}, {0, 0}, {0, 2.2}, {2, 2.2}, {3, 3.2}, {3, 5}, {2, 6}, {1, 6}, {0, 5}}},
    {{{2.8, 0.3}, {2, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {2, 6}, {3, 5}, {3, 4}, {2, 3}, {0, 3}}},
    {{{0, 0}, {3, 0}, {3, 1.5}, {1, 4.5}, {1, 6}}},
    {{{1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 0}},
     {{1, 3}, {0, 4}, {0, 5}, {1, 6}, {2, 6}, {3, 5}, {3, 4}, {2, 3}}},
    {{{3, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 0}, {2, 0}, {3, 1}, {3, 5}, {2, 6}, {1, 6}, {0.2, 5.7}}},
}};

const std::array<Strokes, 7> kWeekdayStrokes{{
    {{{1, 0}, {5, 0}, {5, 6}, {1, 6}, {1, 0}}, {{1, 3}, {5, 3}}},                            // 日
    {{{0, 6}, {1, 5}, {1, 0}, {5, 0}, {5, 6}, {4, 6}}, {{1, 2}, {5, 2}}, {{1, 4}, {5, 4}}},  // 月
    {{{3, 0}, {3, 3}, {0, 6}}, {{3, 3}, {6, 6}}, {{0, 1}, {1, 2}}, {{6, 1}, {5, 2}}},        // 火
    {{{3, 0}, {3, 6}, {2, 6}}, {{0, 2}, {1, 2}, {1, 3}, {0, 4}}, {{6, 1}, {4, 3}, {6, 5}}},  // 水
    {{{3, 0}, {3, 6}}, {{0, 2}, {6, 2}}, {{3, 2.5}, {0, 5}}, {{3, 2.5}, {6, 5}}},            // 木
    {{{0, 3}, {3, 0}, {6, 3}},
     {{2, 2}, {4, 2}},
     {{3, 2}, {3, 6}},
     {{1, 4}, {5, 4}},
     {{1, 5}, {1.4, 5.5}},
     {{5, 5}, {4.6, 5.5}},
     {{0, 6}, {6, 6}}},                                      // 金
    {{{3, 0}, {3, 6}}, {{1, 2}, {5, 2}}, {{0, 6}, {6, 6}}},  // 土
}};

constexpr double kPen = 0.95;  // the pen's width in grid pixels

double segmentDistance(double px, double py, Point a, Point b) {
    const double vx = b.x - a.x, vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    const double t = len2 == 0 ? 0 : std::clamp(((px - a.x) * vx + (py - a.y) * vy) / len2, 0.0, 1.0);
    return length(px - a.x - t * vx, py - a.y - t * vy);
}

// Draws `strokes` into the w x h cell at (left, 0) of `cover`: the fraction of each pixel under
// a pen about one 1x pixel wide, the glyph's grid of `columns` x 7 pixels spread over the cell.
// The pen is a whole number of device pixels wide and every grid point lies where a stroke
// along a row or column covers whole pixels, so that those strokes stay crisp.
void strokeCell(std::vector<double>& cover, int stripWidth, int left, int w, int h, int columns, const Strokes& strokes,
                double s) {
    const double sx = static_cast<double>(w) / columns;  // device pixels to a grid pixel
    const double sy = static_cast<double>(h) / 7;
    const double width = std::max(1.0, std::round(kPen * std::min(sx, sy) + 0.1));
    const double pen = width / 2;
    auto snap = [&](double v, double step) { return std::round((v + 0.5) * step - pen) + pen; };
    auto device = [&](Point p) { return Point{snap(p.x, sx), snap(p.y, sy)}; };
    const int n = std::max(4, static_cast<int>(std::lround(8 / s)));
    std::vector<std::pair<Point, Point>> segments;
    for (const auto& line : strokes)
        for (size_t i = 0; i + 1 < line.size(); ++i) segments.emplace_back(device(line[i]), device(line[i + 1]));
    // Distance from the pen's edge, negative inside, over the segments listed; exact, so a pixel
    // whose centre lies further from the edge than its half diagonal is wholly inside or outside.
    std::vector<std::pair<Point, Point>> near;
    auto distance = [&](double px, double py, const std::vector<std::pair<Point, Point>>& list) {
        double d = 1e9;
        for (const auto& [a, b] : list) d = std::min(d, segmentDistance(px + 0.5, py + 0.5, a, b));
        return d - pen;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = distance(x, y, segments);
            double c = d > 0.75 ? 0.0 : 1.0;
            if (d >= -0.75 && d <= 0.75) {
                // Only the segments that reach into the pixel decide its samples.
                near.clear();
                for (const auto& seg : segments)
                    if (segmentDistance(x + 0.5, y + 0.5, seg.first, seg.second) - pen <= 0.75) near.push_back(seg);
                c = coverage(x, y, n, [&](double px, double py) { return distance(px, py, near) <= 0; });
            }
            double& v = cover[static_cast<size_t>(y) * stripWidth + left + x];
            v = std::max(v, c);
        }
}

}  // namespace

Indexed glyphStrip(double scale) {
    const FaceGeometry g = faceGeometry(scale);
    if (g.scale != 1) {
        // Each pixel: its ground, its ink and how much ink covers it, blended in linear light;
        // the colour table holds the colours used.
        const int w = g.stripWidth, h = g.stripHeight;
        std::vector<double> cover(static_cast<size_t>(w) * h, 0.0);
        std::vector<uint8_t> ink(static_cast<size_t>(w) * h, kBlack);
        for (int d = 0; d < 10; ++d)
            strokeCell(cover, w, g.digitPitch * d, g.digitWidth, g.glyphHeight, 4, kDigitStrokes[d], g.scale);
        for (int wd = 0; wd < 7; ++wd) {
            const int left = g.weekdayBase + g.weekdayPitch * wd;
            strokeCell(cover, w, left, g.weekdayWidth, g.glyphHeight, 7, kWeekdayStrokes[wd], g.scale);
            const uint8_t colour = wd == 0 ? kSundayRed : wd == 6 ? kSaturdayBlue : kBlack;
            for (int y = 0; y < h; ++y)
                for (int x = left; x < left + g.weekdayPitch; ++x) ink[static_cast<size_t>(y) * w + x] = colour;
        }
        Indexed strip(w, h, 8);
        std::map<std::array<uint8_t, 3>, uint8_t> index;
        // The colour of each ground, ink and level of cover (a few levels keep the table small).
        constexpr int kLevels = 32;
        std::map<std::array<int, 3>, uint8_t> known;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                const int groundIndex = x < g.weekdayBase ? kDateGround : kWeekdayGround;
                const int level = static_cast<int>(std::lround(cover[i] * kLevels));
                auto [seen, isNew] = known.try_emplace({groundIndex, ink[i], level}, uint8_t{0});
                if (isNew) {
                    const Rgb ground = kPalette[groundIndex], top = kPalette[ink[i]];
                    const double c = static_cast<double>(level) / kLevels;
                    auto mix = [&](uint8_t a, uint8_t b) {
                        return static_cast<uint8_t>(
                            std::lround(std::clamp(toSrgb((1 - c) * toLinear(a) + c * toLinear(b)), 0.0, 255.0)));
                    };
                    const std::array<uint8_t, 3> rgb{mix(ground.r, top.r), mix(ground.g, top.g), mix(ground.b, top.b)};
                    auto [it, added] = index.try_emplace(rgb, static_cast<uint8_t>(strip.palette.size()));
                    if (added) {
                        assert(strip.palette.size() < 256);
                        strip.palette.push_back({rgb[0], rgb[1], rgb[2]});
                    }
                    seen->second = it->second;
                }
                strip.pixels[i] = seen->second;
            }
        return strip;
    }
    Indexed strip(106, 8, 4);
    strip.palette.assign(kPalette.begin(), kPalette.end());
    for (int x = 0; x < strip.width; ++x)
        for (int y = 0; y < strip.height; ++y) strip.at(x, y) = x < 50 ? kDateGround : kWeekdayGround;
    for (int d = 0; d < 10; ++d) {
        assert(kDigits[d][0].size() == 4);
        put(strip, 5 * d, kDigits[d], kDateGround, {{'#', kBlack}, {'+', kDigitMid}, {'.', kDigitLight}});
    }
    for (int w = 0; w < 7; ++w) {
        assert(kWeekdays[w][0].size() == 7);
        const uint8_t ink = w == 0 ? kSundayRed : w == 6 ? kSaturdayBlue : kBlack;
        put(strip, 50 + 8 * w, kWeekdays[w], kWeekdayGround, {{'#', ink}, {'o', kInkSoft}});
    }
    return strip;
}

}  // namespace artgen
