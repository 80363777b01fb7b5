// Hand sheets and face drawing. Everything is rectangle transfers out of surfaces prepared at
// startup; nothing is turned or scaled while the clock runs.
#include "face/face.h"

#include <cmath>
#include <future>
#include <system_error>

#include "resources/gen/art.h"

namespace tw {

// Prepares the picture surfaces and composes the clock face from them. The constructor sizes each
// surface from g, which must stay declared before them, as stam and stah must before the sheets
// that copy their sizes. buildSheets then fills the surfaces, using mkhand to mirror each quarter
// sheet into four columns, and has to run before drawface has anything to copy. drawface lays down
// background, date and weekday, then calls drawhand for each hand, all on Picture1.
Surfaces::Surfaces(double scale)
    : g(artgen::faceGeometry(scale)),
      Picture1("Picture1", g.picture, g.picture, kBoxBackground),
      bbb("bbb", g.faceBitmap, g.faceBitmap, kBoxBackground),
      da("da", g.scale == 1 ? 52 : g.stripWidth / 2, g.stripHeight, kBoxBackground),
      stam("stam", 4 * g.minute.cell, (g.minute.positions + 1) * g.minute.cell, kBoxBackground),
      stamm("stamm", stam.width, stam.height, kBoxBackground),
      stas("stas", stam.width, stam.height, kBoxBackground),
      stah("stah", 4 * g.hour.cell, (g.hour.positions + 1) * g.hour.cell, kBoxBackground),
      stahm("stahm", stah.width, stah.height, kBoxBackground) {}

namespace {

// Each pixel is a palette index and is looked up unchecked, so the artwork must keep its indexes
// within its palette and its pixel count within width times height.
Surface toSurface(const artgen::Indexed& art) {
    Surface out("", art.width, art.height);
    for (size_t i = 0; i < art.pixels.size(); ++i) {
        const artgen::Rgb& c = art.palette[art.pixels[i]];
        out.pixels[i] = rgb(c.r, c.g, c.b);
    }
    return out;
}

}  // namespace

// Each call draws a whole hand and keeps just its image or its mask, which is why buildSheets
// calls the generator itself at other scales. An unknown id gives a default Surface.
Surface scaledPicture(int id, double scale) {
    switch (id) {
        case 101: return toSurface(artgen::hourHand(scale).image);
        case 102: return toSurface(artgen::minuteHand(scale).image);
        case 103: return toSurface(artgen::minuteHand(scale).mask);
        case 104: return toSurface(artgen::secondHand(artgen::minuteHand(scale).image));
        case 105: return toSurface(artgen::face(scale));
        case 106: return toSurface(artgen::glyphStrip(scale));
        case 107: return toSurface(artgen::hourHand(scale).mask);
        default: return {};
    }
}

// A negative width or height mirrors: the target starts at its far edge and runs backwards. With w
// = 36, column 3 starts at x = 143 and runs down to 108. The target must be 4 * w wide and h tall.
void mkhand(Surface& target, const Surface& source, int16_t w, int16_t h) {
    paintPicture(target, source, 0, 0, w, h, 0, 0, w, h);                // column 0: a copy
    paintPicture(target, source, w, h - 1, w, -h, 0, 0, w, h);           // column 1: upside down
    paintPicture(target, source, 3 * w - 1, h - 1, -w, -h, 0, 0, w, h);  // column 2: half a turn
    paintPicture(target, source, 4 * w - 1, 0, -w, h, 0, 0, w, h);       // column 3: left to right
}

void buildSheets(Platform& p, Surfaces& s) {
    const artgen::FaceGeometry& g = s.g;
    // A quarter sheet has one cell more than a quadrant has positions, because the mirrored
    // columns need both ends: drawhand reads rows 0 to n - 1 of columns 0 and 1, but 1 to n of
    // columns 2 and 3.
    const auto mw = static_cast<int16_t>(g.minute.cell), mh = static_cast<int16_t>(s.stam.height);
    const auto hw = static_cast<int16_t>(g.hour.cell), hh = static_cast<int16_t>(s.stah.height);
    // bbb takes the size of each picture it is given; mkhand reads the picture itself.
    auto giveBbb = [&](Surface picture) {
        s.bbbPicture = std::move(picture);
        assignPicture(s.bbb, s.bbbPicture, true, kBoxBackground);
    };
    if (g.scale == 1) {
        assignPicture(s.Picture1, p.LoadResPicture(106), false, kBoxBackground);
        p.RefreshPicture1(s.Picture1);  // the glyph strip shows until the first drawing
        giveBbb(p.LoadResPicture(102));
        mkhand(s.stam, s.bbbPicture, mw, mh);
        giveBbb(p.LoadResPicture(103));
        mkhand(s.stamm, s.bbbPicture, mw, mh);
        giveBbb(p.LoadResPicture(104));
        mkhand(s.stas, s.bbbPicture, mw, mh);
        giveBbb(p.LoadResPicture(101));
        mkhand(s.stah, s.bbbPicture, hw, hh);
        giveBbb(p.LoadResPicture(107));
        mkhand(s.stahm, s.bbbPicture, hw, hh);
        // Has to be the last picture given to bbb, since drawface takes the background and the
        // centre cap from it.
        giveBbb(p.LoadResPicture(105));
        assignPicture(s.da, p.LoadResPicture(106), true, kBoxBackground);
        return;
    }
    // The same surfaces with the pictures drawn at the scale; each hand is drawn once. The face
    // bitmap, the largest drawing, is drawn on a thread of its own meanwhile (here, where no
    // thread can be had). The hands' quarter sheets go straight into their sheets: bbb ends
    // holding the face bitmap as at 1x.
    const double scale = g.scale;
    std::future<artgen::Indexed> face;
    try {
        // The task captures the scale by value and returns its own image, so it shares no surface
        // with the work going on here.
        face = std::async(std::launch::async, [scale] { return artgen::face(scale); });
    } catch (const std::system_error&) {
        // Deferred, the drawing runs on this thread when get() is called below.
        face = std::async(std::launch::deferred, [scale] { return artgen::face(scale); });
    }
    const Surface strip = toSurface(artgen::glyphStrip(scale));
    assignPicture(s.Picture1, strip, false, kBoxBackground);
    p.RefreshPicture1(s.Picture1);
    {
        const artgen::HandSheets minute = artgen::minuteHand(scale);
        mkhand(s.stam, toSurface(minute.image), mw, mh);
        mkhand(s.stamm, toSurface(minute.mask), mw, mh);
        // The second hand is made from the minute image, so it needs no mask of its own and is
        // drawn with stamm.
        mkhand(s.stas, toSurface(artgen::secondHand(minute.image)), mw, mh);
    }
    {
        const artgen::HandSheets hour = artgen::hourHand(scale);
        mkhand(s.stah, toSurface(hour.image), hw, hh);
        mkhand(s.stahm, toSurface(hour.mask), hw, hh);
    }
    // Waits for the face drawing; an exception thrown in it comes out here.
    giveBbb(toSurface(face.get()));
    assignPicture(s.da, strip, true, kBoxBackground);
}

void drawhand(Platform& p, Surface& picture, int16_t n, int16_t c, int16_t e, const Surface& image, const Surface& mask,
              int16_t k, int16_t o) {
    // The quadrant, 0 to 3. The floor matters for negative k: -1 gives quadrant -1 and draws
    // nothing, where integer division would give 0.
    const auto m = static_cast<int16_t>(std::floor(static_cast<double>(k) / n));
    int16_t dx = 0, dy = 0, sx = 0, sy = 0;
    switch (m) {
        case 0: dx = o, dy = e, sx = 0, sy = static_cast<int16_t>(k * c); break;
        // For n = 15, c = 36 and k = 20 the quadrant is 1, and the cell lies at sx = 36, sy = 5 *
        // 36 = 180.
        case 1: dx = o, dy = o, sx = c, sy = static_cast<int16_t>((k - n) * c); break;
        // Rows count backwards in the last two quadrants, as their columns run against the hand's
        // turn: k = 40 with n = 15 reads row 5.
        case 2: dx = e, dy = o, sx = static_cast<int16_t>(2 * c), sy = static_cast<int16_t>((3 * n - k) * c); break;
        case 3: dx = e, dy = e, sx = static_cast<int16_t>(3 * c), sy = static_cast<int16_t>((4 * n - k) * c); break;
        default: return;
    }
    // The mask must come first: it clears the hand's shape so that the XOR puts the image's own
    // colours there.
    p.BitBlt(picture, dx, dy, c, c, mask, sx, sy, kSRCAND);
    p.BitBlt(picture, dx, dy, c, c, image, sx, sy, kSRCINVERT);
}

void drawface(Platform& p, ClockState& s, const SYSTEMTIME& st, Surfaces& f) {
    s.hh = st.wHour;
    s.dd = st.wDay;
    s.dow = st.wDayOfWeek;
    // Events handled here may draw a face of their own and change s. The hour, if already reduced
    // by such a drawing, passes the reduction below unchanged; mm, ss and sehon are read only
    // after this point.
    p.DoEvents();
    Surface& face = f.Picture1;
    const artgen::FaceGeometry& g = f.g;
    const int gh = g.glyphHeight;
    p.BitBlt(face, 0, 0, g.picture, g.picture, f.bbb, 0, 0, kSRCCOPY);
    // Day 27 takes digit 2 here and 7 below; day 5 shows a leading 0.
    const auto tens = static_cast<int32_t>(g.digitPitch * std::floor(s.dd / 10.0));
    p.BitBlt(face, g.tensLeft, g.glyphTop, g.digitWidth, gh, f.da, tens, 0, kSRCCOPY);
    p.BitBlt(face, g.onesLeft, g.glyphTop, g.digitWidth, gh, f.da, g.digitPitch * (s.dd % 10), 0, kSRCCOPY);
    p.BitBlt(face, g.weekdayLeft, g.glyphTop, g.weekdayWidth, gh, f.da, g.weekdayBase + g.weekdayPitch * s.dow, 0,
             kSRCCOPY);
    if (s.hh > 11) s.hh -= 12;
    // Six positions an hour, one for every ten minutes: 15:47 is reduced to hour 3 and gives
    // floor(18 + 4.7) = 22. The highest, at 11:59, is 71, the last of 4 * 18.
    const auto hourPos = static_cast<int16_t>(std::floor(s.hh * 6 + s.mm / 10.0));
    const auto o = static_cast<int16_t>(g.handOrigin);
    const auto hc = static_cast<int16_t>(g.hour.cell), he = static_cast<int16_t>(g.hour.inset);
    const auto mc = static_cast<int16_t>(g.minute.cell), me = static_cast<int16_t>(g.minute.inset);
    // Later hands cover earlier ones, so the order is hour, minute, second.
    drawhand(p, face, 18, hc, he, f.stah, f.stahm, hourPos, o);
    drawhand(p, face, 15, mc, me, f.stam, f.stamm, static_cast<int16_t>(s.mm), o);
    if (s.sehon == -1) drawhand(p, face, 15, mc, me, f.stas, f.stamm, static_cast<int16_t>(s.ss), o);
    const int cap = g.capCell, at = g.capOrigin;
    // The cap goes on last to cover the hands at the centre. Its mask lies one cell to the right
    // of its image in the top row of bbb.
    p.BitBlt(face, at, at, cap, cap, f.bbb, cap, 0, kSRCAND);
    p.BitBlt(face, at, at, cap, cap, f.bbb, 0, 0, kSRCINVERT);
    p.RefreshPicture1(face);
}

}  // namespace tw
