// Hand sheets and face drawing. Everything is rectangle transfers out of surfaces prepared at
// startup; nothing is turned or scaled while the clock runs.
#include "face/face.h"

#include <cmath>

namespace tw {

void mkhand(Surface& target, const Surface& source, int16_t w, int16_t h) {
    paintPicture(target, source, 0, 0, w, h, 0, 0, w, h);                // column 0: a copy
    paintPicture(target, source, w, h - 1, w, -h, 0, 0, w, h);           // column 1: upside down
    paintPicture(target, source, 3 * w - 1, h - 1, -w, -h, 0, 0, w, h);  // column 2: half a turn
    paintPicture(target, source, 4 * w - 1, 0, -w, h, 0, 0, w, h);       // column 3: left to right
}

namespace {

// bbb takes the size of each picture it is given; mkhand reads the picture itself.
void giveBbb(Platform& p, Surfaces& s, int id) {
    s.bbbPicture = p.LoadResPicture(id);
    assignPicture(s.bbb, s.bbbPicture, true, kBoxBackground);
}

}  // namespace

void buildSheets(Platform& p, Surfaces& s) {
    assignPicture(s.Picture1, p.LoadResPicture(106), false, kBoxBackground);
    p.RefreshPicture1(s.Picture1);  // the glyph strip shows until the first drawing
    giveBbb(p, s, 102);
    mkhand(s.stam, s.bbbPicture, 36, 576);
    giveBbb(p, s, 103);
    mkhand(s.stamm, s.bbbPicture, 36, 576);
    giveBbb(p, s, 104);
    mkhand(s.stas, s.bbbPicture, 36, 576);
    giveBbb(p, s, 101);
    mkhand(s.stah, s.bbbPicture, 24, 456);
    giveBbb(p, s, 107);
    mkhand(s.stahm, s.bbbPicture, 24, 456);
    giveBbb(p, s, 105);
    assignPicture(s.da, p.LoadResPicture(106), true, kBoxBackground);
}

void drawhand(Platform& p, Surface& picture, int16_t n, int16_t c, int16_t e, const Surface& image, const Surface& mask,
              int16_t k) {
    const auto m = static_cast<int16_t>(std::floor(static_cast<double>(k) / n));
    int16_t dx = 0, dy = 0, sx = 0, sy = 0;
    switch (m) {
        case 0: dx = 41, dy = e, sx = 0, sy = static_cast<int16_t>(k * c); break;
        case 1: dx = 41, dy = 41, sx = c, sy = static_cast<int16_t>((k - n) * c); break;
        case 2: dx = e, dy = 41, sx = static_cast<int16_t>(2 * c), sy = static_cast<int16_t>((3 * n - k) * c); break;
        case 3: dx = e, dy = e, sx = static_cast<int16_t>(3 * c), sy = static_cast<int16_t>((4 * n - k) * c); break;
        default: return;
    }
    p.BitBlt(picture, dx, dy, c, c, mask, sx, sy, kSRCAND);
    p.BitBlt(picture, dx, dy, c, c, image, sx, sy, kSRCINVERT);
}

void drawface(Platform& p, ClockState& s, const SYSTEMTIME& st, Surfaces& f) {
    s.hh = st.wHour;
    s.dd = st.wDay;
    s.dow = st.wDayOfWeek;
    p.DoEvents();
    Surface& face = f.Picture1;
    p.BitBlt(face, 0, 0, 86, 86, f.bbb, 0, 0, kSRCCOPY);
    const auto tens = static_cast<int32_t>(5 * std::floor(s.dd / 10.0));
    p.BitBlt(face, 44, 67, 4, 7, f.da, tens, 0, kSRCCOPY);
    p.BitBlt(face, 49, 67, 4, 7, f.da, 5 * (s.dd % 10), 0, kSRCCOPY);
    p.BitBlt(face, 34, 67, 7, 7, f.da, 50 + 8 * s.dow, 0, kSRCCOPY);
    if (s.hh > 11) s.hh -= 12;
    const auto hourPos = static_cast<int16_t>(std::floor(s.hh * 6 + s.mm / 10.0));
    drawhand(p, face, 18, 24, 21, f.stah, f.stahm, hourPos);
    drawhand(p, face, 15, 36, 9, f.stam, f.stamm, static_cast<int16_t>(s.mm));
    if (s.sehon == -1) drawhand(p, face, 15, 36, 9, f.stas, f.stamm, static_cast<int16_t>(s.ss));
    p.BitBlt(face, 40, 40, 7, 7, f.bbb, 7, 0, kSRCAND);
    p.BitBlt(face, 40, 40, 7, 7, f.bbb, 0, 0, kSRCINVERT);
    p.RefreshPicture1(face);
}

}  // namespace tw
