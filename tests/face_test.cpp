// Hand sheets built by mirroring, drawhand's quadrant table and drawface, from the real artwork.
#include <cmath>
#include <numbers>

#include "face/face.h"
#include "platform/bmp.h"
#include "sim_fixture.h"

namespace tw::test {
namespace {

struct Face : ClockFixture {
    void SetUp() override { start(); }
    // The face drawn at a local time on a fresh tick: a tick in another minute first, so that
    // the minute at h:mi is new to the clock.
    const Surface& drawAt(int y, int mo, int d, int h, int mi, int s) {
        sim.setTime(y, mo, d, h, (mi + 59) % 60, s);
        sim.blits.clear();
        sim.tick();
        sim.setTime(y, mo, d, h, mi, s);
        sim.blits.clear();
        sim.tick();
        return form->surfaces().Picture1;
    }
};

// Each of the five sheets of `s` holds its quarter sheet `quarter(resource)` in the four
// columns (copy, upside down, half a turn, left to right).
template <typename Quarter>
void expectMirroredSheets(const Surfaces& s, Quarter quarter) {
    struct Sheet {
        const char* name;
        int resource, c, n;
        const Surface& sheet;
    };
    const Sheet sheets[] = {{"stam", 102, s.g.minute.cell, 15, s.stam},
                            {"stamm", 103, s.g.minute.cell, 15, s.stamm},
                            {"stas", 104, s.g.minute.cell, 15, s.stas},
                            {"stah", 101, s.g.hour.cell, 18, s.stah},
                            {"stahm", 107, s.g.hour.cell, 18, s.stahm}};
    for (const Sheet& sh : sheets) {
        SCOPED_TRACE(sh.name);
        const Surface q = quarter(sh.resource);
        const int c = sh.c, h = (sh.n + 1) * sh.c;
        ASSERT_EQ(q.width, c);
        ASSERT_EQ(q.height, h);
        ASSERT_EQ(sh.sheet.width, 4 * c);
        ASSERT_EQ(sh.sheet.height, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c; ++x) {
                wrong += sh.sheet.at(x, y) != q.at(x, y);                          // column 0: a copy
                wrong += sh.sheet.at(c + x, y) != q.at(x, h - 1 - y);              // column 1: upside down
                wrong += sh.sheet.at(2 * c + x, y) != q.at(c - 1 - x, h - 1 - y);  // column 2: half a turn
                wrong += sh.sheet.at(3 * c + x, y) != q.at(c - 1 - x, y);          // column 3: left to right
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Face, EverySheetFollowsThePixelMappingOfItsQuadrants) {
    const Surfaces& s = form->surfaces();
    expectMirroredSheets(s, [](int id) { return loadBitmapResource(id); });
    EXPECT_EQ(s.bbb.width, 87);
    EXPECT_EQ(s.bbb.height, 87);
    EXPECT_EQ(s.da.width, 106);
    EXPECT_EQ(s.da.height, 8);
}

TEST_F(Face, AtAScaleTheSheetsHoldTheGeneratorsPicturesAndBbbTheFace) {
    for (const double scale : {1.5, 2.0}) {
        SCOPED_TRACE(scale);
        Surfaces s(scale);
        buildSheets(sim, s);
        expectMirroredSheets(s, [scale](int id) { return scaledPicture(id, scale); });
        const Surface face = scaledPicture(105, scale), strip = scaledPicture(106, scale);
        EXPECT_EQ(s.bbb.width, face.width);
        EXPECT_EQ(s.bbb.pixels, face.pixels) << "bbb holds the face bitmap";
        EXPECT_EQ(s.da.pixels, strip.pixels) << "da holds the glyph strip";
    }
}

TEST_F(Face, MasksArePureAndImagesBlackWhereverTheirMaskIsWhite) {
    const Surfaces& s = form->surfaces();
    const std::pair<const Surface*, const Surface*> pairs[] = {
        {&s.stam, &s.stamm}, {&s.stas, &s.stamm}, {&s.stah, &s.stahm}};
    for (const auto& [image, mask] : pairs) {
        SCOPED_TRACE(image->name);
        int impure = 0, leaks = 0, holes = 0;
        for (size_t i = 0; i < mask->pixels.size(); ++i) {
            const uint32_t m = mask->pixels[i], v = image->pixels[i];
            impure += m != 0xFFFFFF && m != 0;
            leaks += m == 0xFFFFFF && v != 0;  // would tint the face outside the hand
            holes += m == 0 && v == 0;         // a hand pixel that is pure black
        }
        EXPECT_EQ(impure, 0);
        EXPECT_EQ(leaks, 0);
        EXPECT_EQ(holes, 0) << "the mask is the exact silhouette of its image";
    }
}

TEST_F(Face, DrawhandTakesEachPositionFromItsQuadrantsColumnAndCell) {
    const Surfaces& s = form->surfaces();
    struct Case {
        int16_t n, c, e, k;
        int32_t dx, dy, sx, sy;
    } cases[] = {
        {15, 36, 9, 0, 41, 9, 0, 0},     {15, 36, 9, 14, 41, 9, 0, 504},    // quadrant 0: cells k
        {15, 36, 9, 15, 41, 41, 36, 0},  {15, 36, 9, 29, 41, 41, 36, 504},  // quadrant 1: cells k - n
        {15, 36, 9, 30, 9, 41, 72, 540}, {15, 36, 9, 44, 9, 41, 72, 36},    // quadrant 2: cells 3n - k
        {15, 36, 9, 45, 9, 9, 108, 540}, {15, 36, 9, 59, 9, 9, 108, 36},    // quadrant 3: cells 4n - k
        {18, 24, 21, 0, 41, 21, 0, 0},   {18, 24, 21, 3, 41, 21, 0, 72},   {18, 24, 21, 71, 21, 21, 72, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " k " << c.k);
        Surface face = s.Picture1;
        sim.blits.clear();
        const Surface& image = c.n == 15 ? s.stam : s.stah;
        const Surface& mask = c.n == 15 ? s.stamm : s.stahm;
        drawhand(sim, face, c.n, c.c, c.e, image, mask, c.k);
        const std::vector<sim::BlitCall> expected{
            {"Picture1", c.dx, c.dy, c.c, c.c, mask.name, c.sx, c.sy, kSRCAND},
            {"Picture1", c.dx, c.dy, c.c, c.c, image.name, c.sx, c.sy, kSRCINVERT}};
        EXPECT_EQ(sim.blits, expected);
    }
    for (int k : {-1, 60, 100}) {
        Surface face = s.Picture1;
        sim.blits.clear();
        drawhand(sim, face, 15, 36, 9, s.stam, s.stamm, static_cast<int16_t>(k));
        EXPECT_TRUE(sim.blits.empty()) << "position " << k << " draws nothing";
    }
}

TEST_F(Face, DrawfaceComposesEveryElementInOrder) {
    sim.onYield = [&] { EXPECT_TRUE(sim.blits.empty()) << "the yield comes before anything is drawn"; };
    choose("seh");
    drawAt(2026, 12, 5, 13, 5, 42);  // a Saturday
    using B = sim::BlitCall;
    const std::vector<B> expected{
        {"Picture1", 0, 0, 86, 86, "bbb", 0, 0, kSRCCOPY},       // face background
        {"Picture1", 44, 67, 4, 7, "da", 0, 0, kSRCCOPY},        // tens digit of the 5th: 0
        {"Picture1", 49, 67, 4, 7, "da", 25, 0, kSRCCOPY},       // ones digit: 5
        {"Picture1", 34, 67, 7, 7, "da", 98, 0, kSRCCOPY},       // Saturday
        {"Picture1", 41, 21, 24, 24, "stahm", 0, 144, kSRCAND},  // hour 1:05 -> position 6
        {"Picture1", 41, 21, 24, 24, "stah", 0, 144, kSRCINVERT},
        {"Picture1", 41, 9, 36, 36, "stamm", 0, 180, kSRCAND},  // minute 5
        {"Picture1", 41, 9, 36, 36, "stam", 0, 180, kSRCINVERT},
        {"Picture1", 9, 41, 36, 36, "stamm", 72, 108, kSRCAND},  // second 42 with the minute mask
        {"Picture1", 9, 41, 36, 36, "stas", 72, 108, kSRCINVERT},
        {"Picture1", 40, 40, 7, 7, "bbb", 7, 0, kSRCAND},     // cap mask
        {"Picture1", 40, 40, 7, 7, "bbb", 0, 0, kSRCINVERT},  // cap image
    };
    EXPECT_EQ(sim.blits, expected);
    EXPECT_EQ(state().hh, 1) << "the hour is reduced and stored back";
    EXPECT_EQ(state().dd, 5);
    EXPECT_EQ(state().dow, 6);
}

TEST_F(Face, DayDigitsWeekdaysAndHourPositions) {
    struct Case {
        int day, hour, minute;
        int32_t tens, ones, weekday, hourSx, hourSy;
    } cases[] = {
        {31, 12, 35, 15, 5, 50 + 8 * 4, 0, 72},  // Thursday the 31st; 12:35 is hour position 3
        {20, 0, 35, 10, 0, 50, 0, 72},           // Sunday (red); 0:35 is position 3 as well
        {19, 23, 59, 5, 45, 98, 72, 24},         // Saturday (blue); 23:59 is position 71
        {1, 10, 9, 0, 5, 50 + 8 * 2, 72, 288},   // Tuesday the 1st; 10:09 floors to 60, quadrant 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "day " << c.day << " " << c.hour << ":" << c.minute);
        drawAt(2026, 12, c.day, c.hour, c.minute, 0);
        ASSERT_GE(sim.blits.size(), 6u);
        EXPECT_EQ(sim.blits[1].sx, c.tens);
        EXPECT_EQ(sim.blits[2].sx, c.ones);
        EXPECT_EQ(sim.blits[3].sx, c.weekday);
        EXPECT_EQ(sim.blits[4].sx, c.hourSx);
        EXPECT_EQ(sim.blits[4].sy, c.hourSy);
    }
}

TEST_F(Face, SecondHandOnlyWhenSehonIsExactlyTrue) {
    // Startup and the menu only ever set 0 or -1: drawface is given the other values itself,
    // on a copy of the clock's fields, with the sample a tick at 10:10:30 takes.
    Surfaces surfaces;
    buildSheets(sim, surfaces);
    sim.setTime(2026, 12, 20, 10, 10, 30);
    SYSTEMTIME st;
    sim.GetLocalTime(st);
    for (int32_t sehon : {0, 1, -2, -1}) {
        ClockState s = state();
        s.sehon = sehon;
        s.mm = st.wMinute;
        s.ss = st.wSecond;
        sim.blits.clear();
        drawface(sim, s, st, surfaces);
        const bool second = std::any_of(sim.blits.begin(), sim.blits.end(), [](auto& b) { return b.src == "stas"; });
        EXPECT_EQ(second, sehon == -1) << sehon;
        EXPECT_EQ(sim.blits.size(), sehon == -1 ? 12u : 10u);
    }
}

TEST_F(Face, AFaceNeverKeepsAHandOfAnEarlierDrawing) {
    drawAt(2026, 12, 20, 10, 10, 30);
    const Surface later = drawAt(2026, 12, 20, 3, 40, 0);
    Rig fresh;
    fresh.sim.setTime(2026, 12, 20, 3, 40, 0);
    fresh.sim.tick();
    EXPECT_EQ(later.pixels, fresh.form.surfaces().Picture1.pixels);
}

// The angle, clockwise from 12 o'clock, of the farthest lit pixel of a hand drawn alone on black.
double tipAngle(sim::SimPlatform& p, const Surface& image, const Surface& mask, int16_t n, int16_t c, int16_t e,
                int16_t k) {
    Surface black("Picture1", 86, 86, 0);
    drawhand(p, black, n, c, e, image, mask, k);
    double best = -1, angle = 0;
    for (int y = 0; y < 86; ++y)
        for (int x = 0; x < 86; ++x) {
            if (black.at(x, y) == 0) continue;
            const double dx = x - 42.5, dy = y - 42.5, r = std::hypot(dx, dy);
            if (r > best) best = r, angle = std::atan2(dx, -dy) * 180 / std::numbers::pi;
        }
    return angle < 0 ? angle + 360 : angle;
}

TEST_F(Face, EachHandPointsWhereItsTimeSays) {
    const Surfaces& s = form->surfaces();
    struct Case {
        const char* time;
        int hh, mm;
    } cases[] = {{"3:00", 3, 0}, {"6:30", 6, 30}, {"9:45", 9, 45}, {"10:10", 10, 10}, {"12:00", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const auto hourPos = static_cast<int16_t>(c.hh * 6 + c.mm / 10);
        const double hour = tipAngle(sim, s.stah, s.stahm, 18, 24, 21, hourPos);
        const double minute = tipAngle(sim, s.stam, s.stamm, 15, 36, 9, static_cast<int16_t>(c.mm));
        auto near = [](double a, double b) { return std::abs(std::remainder(a - b, 360.0)) < 6; };
        EXPECT_TRUE(near(hour, hourPos * 5.0)) << hour;
        EXPECT_TRUE(near(minute, c.mm * 6.0)) << minute;
    }
}

TEST_F(Face, TheGlyphStripShowsAlongTheTopEdgeUntilTheFirstDrawing) {
    const Surface strip = loadBitmapResource(106);
    const Surface& face = form->surfaces().Picture1;
    ASSERT_EQ(sim.presented, &face);
    int wrong = 0;
    for (int y = 0; y < 86; ++y)
        for (int x = 0; x < 86; ++x) wrong += face.at(x, y) != (y < 8 ? strip.at(x, y) : kBoxBackground);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace tw::test
