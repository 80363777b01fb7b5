// The glyph strip: the day digits 0 to 9 (4 x 7 each, every fifth column a gap) on the date
// window's grey, then the weekday names 日 月 火 水 木 金 土 (7 x 7 each in cells of 8) on the
// weekday window's grey. Pixel art, one string per row.
#include <array>
#include <cassert>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "art.h"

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

Indexed glyphStrip() {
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
