// The artwork as the program embeds it: the bitmaps' sizes, bit depths and colour tables, the
// geometry of the hand frames (angles, rotation centre, shafts, silhouette masks), the face's
// dial centre, marks, windows and centre cap, the glyph strip, the icon; and, on the build
// machine, that the generator redraws the committed files byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#ifdef TARNWELL_ARTGEN
#include <unistd.h>
#endif

#include "platform/bmp.h"
#include "resources/resources.h"

namespace tw {
namespace {

constexpr uint32_t kBlack = rgb(0, 0, 0);
constexpr uint32_t kWhite = rgb(255, 255, 255);

int red(uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); }
int green(uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
int blue(uint32_t p) { return static_cast<int>(p & 0xFF); }
double grey(uint32_t p) { return (red(p) + green(p) + blue(p)) / 3.0; }

uint32_t u16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

// The header fields and the colour table of an embedded BMP file.
struct BmpInfo {
    int width = 0, height = 0, bitsPerPixel = 0;
    std::vector<uint32_t> table;
    std::vector<uint8_t> rows;  // the stored pixel rows, as they are in the file
};

BmpInfo info(int id) {
    const res::Blob blob = res::bitmap(id);
    BmpInfo out;
    if (blob.size < 54 || blob.data[0] != 'B' || blob.data[1] != 'M') return out;
    const uint8_t* dib = blob.data + 14;
    out.width = static_cast<int>(u32(dib + 4));
    out.height = static_cast<int>(u32(dib + 8));
    out.bitsPerPixel = static_cast<int>(u16(dib + 14));
    const uint32_t used = u32(dib + 32);
    const size_t entries = used != 0 ? used : size_t{1} << out.bitsPerPixel;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* q = dib + u32(dib) + 4 * i;
        out.table.push_back(rgb(q[2], q[1], q[0]));
    }
    out.rows.assign(blob.data + u32(blob.data + 10), blob.data + blob.size);
    return out;
}

// Decoded bitmaps, loaded once.
const Surface& art(int id) {
    static std::vector<Surface> cache(108);
    if (cache[id].width == 0) cache[id] = loadBitmapResource(id);
    return cache[id];
}

// ---- Sizes, bit depths, colour tables ----

struct BitmapCase {
    int id;
    int width, height, bitsPerPixel;
};

const BitmapCase kBitmaps[] = {
    {101, 24, 456, 8},  // hour hand image, 19 frames of 24 x 24
    {102, 36, 576, 8},  // minute hand image, 16 frames of 36 x 36
    {103, 36, 576, 4},  // minute hand mask
    {104, 36, 576, 8},  // second hand image
    {105, 87, 87, 8},   // face, with the centre cap in its corner
    {106, 106, 8, 4},   // glyph strip
    {107, 24, 456, 4},  // hour hand mask
};

TEST(Artwork, BitmapsHaveTheirSizesAndBitDepths) {
    for (const BitmapCase& c : kBitmaps) {
        SCOPED_TRACE(c.id);
        const BmpInfo header = info(c.id);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.bitsPerPixel, c.bitsPerPixel);
        const Surface& picture = art(c.id);
        EXPECT_EQ(picture.name, "bitmap" + std::to_string(c.id));
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

TEST(Artwork, MasksHaveSixteenEntriesWhiteThenBlack) {
    for (int id : {103, 107}) {
        SCOPED_TRACE(id);
        const BmpInfo header = info(id);
        ASSERT_EQ(header.table.size(), 16u);
        EXPECT_EQ(header.table[0], kWhite);
        for (size_t i = 1; i < 16; ++i) EXPECT_EQ(header.table[i], kBlack) << i;
    }
}

// ---- The hand sheets ----

struct HandCase {
    const char* name;
    int image, mask;
    int cell, positions;  // c and n
    uint32_t low, high;   // the ends of the grey ramp
    int levels;
    double from, to;  // the hand's reach from the rotation centre
};

const HandCase kHands[] = {
    {"hour", 101, 107, 24, 18, rgb(24, 27, 24), rgb(222, 223, 222), 49, 2.0, 21.0},
    {"minute", 102, 103, 36, 15, rgb(24, 28, 24), rgb(228, 224, 233), 43, 2.5, 32.5},
    {"second", 104, 103, 36, 15, rgb(4, 4, 4), rgb(179, 176, 179), 43, 2.5, 32.5},
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

class HandSheet : public testing::TestWithParam<HandCase> {
protected:
    const HandCase& hand = GetParam();
    const Surface& image = art(hand.image);
    const Surface& mask = art(hand.mask);
    const int c = hand.cell;
    // The rotation centre of every cell, (1.5, c - 2.5) in the cell's pixel coordinates.
    const double cx = 1.5;
    const double cy = hand.cell - 2.5;

    uint32_t px(int frame, int x, int y) const { return image.at(x, frame * c + y); }
    bool isHand(int frame, int x, int y) const { return px(frame, x, y) != kBlack; }
};

TEST_P(HandSheet, HasOneFrameForEveryPositionOfTheQuadrant) {
    EXPECT_EQ(image.width, c);
    EXPECT_EQ(image.height, (hand.positions + 1) * c);
    EXPECT_EQ(mask.width, image.width);
    EXPECT_EQ(mask.height, image.height);
}

TEST_P(HandSheet, ColourTableIsBlackThenTheGreyRamp) {
    const BmpInfo header = info(hand.image);
    ASSERT_EQ(header.table.size(), static_cast<size_t>(hand.levels) + 1);
    EXPECT_EQ(header.table[0], kBlack);
    EXPECT_EQ(header.table[1], hand.low);
    EXPECT_EQ(header.table[hand.levels], hand.high);
    for (int i = 2; i <= hand.levels; ++i) EXPECT_GT(grey(header.table[i]), grey(header.table[i - 1])) << i;
}

TEST_P(HandSheet, MaskIsTheExactSilhouetteOfTheImage) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t m = mask.at(x, y);
            ASSERT_TRUE(m == kWhite || m == kBlack) << x << "," << y;
            // White exactly where the image is black: no hand pixel is pure black.
            ASSERT_EQ(m == kWhite, image.at(x, y) == kBlack) << x << "," << y;
        }
    }
}

TEST_P(HandSheet, EveryFrameFitsInItsCell) {
    // The hand never reaches the cell's top row or right column, towards which it points.
    for (int f = 0; f <= hand.positions; ++f) {
        for (int i = 0; i < c; ++i) {
            EXPECT_FALSE(isHand(f, i, 0)) << "frame " << f << " column " << i;
            EXPECT_FALSE(isHand(f, c - 1, i)) << "frame " << f << " row " << i;
        }
    }
}

TEST_P(HandSheet, FramesPointAtTheirAnglesAboutTheRotationCentre) {
    for (int f = 0; f <= hand.positions; ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        // The brightness-weighted centre of the hand's outer half lies on the ray from the
        // rotation centre at f * 90 / n degrees clockwise from 12.
        double sx = 0, sy = 0, weight = 0, nearest = 1e9, farthest = 0;
        for (int y = 0; y < c; ++y) {
            for (int x = 0; x < c; ++x) {
                if (!isHand(f, x, y)) continue;
                const double dx = x - cx, dy = y - cy;
                const double r = std::hypot(dx, dy);
                nearest = std::min(nearest, r);
                farthest = std::max(farthest, r);
                if (r < hand.to / 2) continue;
                const double w = grey(px(f, x, y));
                sx += w * dx;
                sy += w * dy;
                weight += w;
            }
        }
        ASSERT_GT(weight, 0);
        const double degrees = std::atan2(sx, -sy) * 180 / std::numbers::pi;
        EXPECT_NEAR(degrees, f * 90.0 / hand.positions, 1.0);
        EXPECT_NEAR(nearest, hand.from, 1.0);
        EXPECT_NEAR(farthest, hand.to, 1.0);
    }
}

TEST_P(HandSheet, ShaftOfTheFirstFrameIsOnColumnsOneAndTwo) {
    // Frame 0 points straight up through the rotation centre: its shaft lies on columns 1 and
    // 2, equally lit, from base to tip, and holds the brightest grey; only the hour hand's wider
    // base touches columns 0 and 3.
    const int widest = std::string(hand.name) == "hour" ? 1 : 0;
    for (int y = 0; y < c; ++y) {
        for (int x = 0; x < c; ++x) {
            if (x >= 1 - widest && x <= 2 + widest) continue;
            EXPECT_FALSE(isHand(0, x, y)) << x << "," << y;
        }
    }
    for (int y = static_cast<int>(cy - hand.to + 2); y <= static_cast<int>(cy - hand.from - 1); ++y) {
        EXPECT_TRUE(isHand(0, 1, y)) << y;
        EXPECT_EQ(px(0, 1, y), px(0, 2, y)) << y;
        EXPECT_EQ(px(0, 0, y), px(0, 3, y)) << y;
    }
    EXPECT_EQ(px(0, 1, static_cast<int>(cy - hand.from - 2)), hand.high);
}

TEST_P(HandSheet, LastFrameIsTheFirstMirroredAboutTheDiagonal) {
    // Frame n points straight right: the first frame reflected in the 45-degree line through
    // the rotation centre, (x, y) -> (c - 1 - y, c - 1 - x), its shaft on rows c - 3 and c - 2.
    const int n = hand.positions;
    for (int y = 0; y < c; ++y)
        for (int x = 0; x < c; ++x) ASSERT_EQ(px(n, c - 1 - y, c - 1 - x), px(0, x, y)) << x << "," << y;
    for (int x = static_cast<int>(cx + hand.from + 1); x <= static_cast<int>(cx + hand.to - 2); ++x) {
        EXPECT_TRUE(isHand(n, x, c - 3)) << x;
        EXPECT_EQ(px(n, x, c - 3), px(n, x, c - 2)) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Artwork, HandSheet, testing::ValuesIn(kHands),
                         [](const testing::TestParamInfo<HandCase>& p) { return std::string(p.param.name); });

TEST(Artwork, SecondHandHasTheMinuteHandsPixelIndices) {
    // Entry for entry: the same stored rows, under a darker neutral colour table.
    EXPECT_EQ(info(104).rows, info(102).rows);
    EXPECT_EQ(info(104).table.size(), info(102).table.size());
    EXPECT_NE(info(104).table, info(102).table);
}

// ---- The face ----

TEST(Artwork, DialIsCentredOnTheHandsRotationCentre) {
    // Along the rows and columns through the centre, the dark dial reaches equally far to
    // either side of 42.5.
    const Surface& face = art(105);
    auto dark = [](uint32_t p) { return grey(p) <= 32; };
    for (int line : {42, 43}) {
        SCOPED_TRACE(line);
        int left = 0, right = 86, top = 0, bottom = 86;
        while (!dark(face.at(left, line))) ++left;
        while (!dark(face.at(right, line))) --right;
        while (!dark(face.at(line, top))) ++top;
        while (!dark(face.at(line, bottom))) --bottom;
        EXPECT_EQ(left + right, 85);
        EXPECT_EQ(top + bottom, 85);
        EXPECT_GT(right - left, 60);
        EXPECT_GT(bottom - top, 60);
    }
    // The light grey lies outside the bezel, at the shown corners.
    for (auto [x, y] : {std::pair{20, 2}, {84, 10}, {2, 80}, {85, 85}})
        EXPECT_GE(grey(face.at(x, y)), 200) << x << "," << y;
}

struct MarkCase {
    const char* name;
    int left, top, right, bottom;  // inclusive
};

const MarkCase kMarks[] = {
    {"12 o'clock", 42, 9, 43, 13},
    {"3 o'clock", 70, 42, 74, 43},
    {"9 o'clock", 10, 42, 14, 43},
};

TEST(Artwork, HourMarksAtTwelveThreeAndNineAreLightBlocksOnTheDial) {
    const Surface& face = art(105);
    for (const MarkCase& m : kMarks) {
        SCOPED_TRACE(m.name);
        for (int y = m.top - 1; y <= m.bottom + 1; ++y) {
            for (int x = m.left - 1; x <= m.right + 1; ++x) {
                const bool inside = x >= m.left && x <= m.right && y >= m.top && y <= m.bottom;
                if (inside) EXPECT_GE(grey(face.at(x, y)), 180) << x << "," << y;
                else EXPECT_LE(grey(face.at(x, y)), 40) << x << "," << y;
            }
        }
    }
}

struct WindowCase {
    const char* name;
    int left, top, right, bottom;  // the interior, inclusive
    uint32_t fill;
};

const WindowCase kWindows[] = {
    {"weekday", 34, 67, 41, 73, rgb(217, 217, 217)},
    {"date", 44, 67, 52, 73, rgb(236, 236, 236)},
};

TEST(Artwork, WindowsAtSixOclockAreFilledAndFramed) {
    const Surface& face = art(105);
    for (const WindowCase& w : kWindows) {
        SCOPED_TRACE(w.name);
        for (int y = w.top - 1; y <= w.bottom + 1; ++y) {
            for (int x = w.left - 1; x <= w.right + 1; ++x) {
                const bool inside = x >= w.left && x <= w.right && y >= w.top && y <= w.bottom;
                if (inside) {
                    EXPECT_EQ(face.at(x, y), w.fill) << x << "," << y;
                } else {
                    // The frame: a grey between the dial and the fill.
                    EXPECT_GT(grey(face.at(x, y)), 40) << x << "," << y;
                    EXPECT_LT(grey(face.at(x, y)), 200) << x << "," << y;
                }
            }
        }
    }
    // No mark at 6 o'clock below the windows: the dial runs on to the bezel.
    for (int y = 75; y <= 78; ++y) EXPECT_LE(grey(face.at(42, y)), 40) << y;
}

TEST(Artwork, CentreCapIsABallWithItsMaskInTheCorner) {
    const Surface& face = art(105);
    int ball = 0;
    int brightestX = 0, brightestY = 0;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const uint32_t image = face.at(x, y);
            const uint32_t m = face.at(x + 7, y);
            ASSERT_TRUE(m == kWhite || m == kBlack) << x << "," << y;
            EXPECT_EQ(m == kWhite, image == kBlack) << x << "," << y;
            if (m == kBlack) ++ball;
            if (grey(image) > grey(face.at(brightestX, brightestY))) brightestX = x, brightestY = y;
            EXPECT_EQ(red(image), green(image));  // a grey ball
            EXPECT_EQ(green(image), blue(image));
        }
    }
    // White in the corners, black over the 4 x 4 block (cap cell 1..4) that all hand cells share.
    for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {0, 6}, {6, 6}}) EXPECT_EQ(face.at(x + 7, y), kWhite) << x << "," << y;
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) EXPECT_EQ(face.at(x + 7, y), kBlack) << x << "," << y;
    EXPECT_GE(ball, 25);
    // Lit from the upper left: the highlight lies up and left of the ball's centre (2.5, 2.5).
    EXPECT_LE(brightestX, 2);
    EXPECT_LE(brightestY, 2);
    EXPECT_GT(grey(face.at(1, 1)), grey(face.at(4, 4)));
}

// ---- The glyph strip ----

constexpr uint32_t kDateGround = rgb(236, 235, 235);
constexpr uint32_t kWeekdayGround = rgb(217, 217, 217);

TEST(Artwork, DigitsAreBlackWithGreyEdgesOnTheDateGrey) {
    const Surface& strip = art(106);
    std::set<std::vector<uint32_t>> shapes;
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE(d);
        std::vector<uint32_t> shape;
        int black = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 5 * d; x <= 5 * d + 4; ++x) {
                const uint32_t p = strip.at(x, y);
                if (x == 5 * d + 4 || y == 7) {
                    EXPECT_EQ(p, kDateGround) << x << "," << y;
                    continue;
                }
                shape.push_back(p);
                if (p == kBlack) ++black;
                // Black, the ground, or a grey edge pixel between them.
                EXPECT_TRUE(p == kDateGround || (std::abs(red(p) - green(p)) <= 1 && green(p) == blue(p)))
                    << x << "," << y;
            }
        }
        EXPECT_GE(black, 6);
        shapes.insert(shape);
    }
    EXPECT_EQ(shapes.size(), 10u);
}

struct WeekdayCase {
    const char* name;
    uint32_t ink;  // the glyph's main colour
};

const WeekdayCase kWeekdays[] = {
    {"Sunday 日", rgb(225, 30, 20)},   {"Monday 月", kBlack},   {"Tuesday 火", kBlack},
    {"Wednesday 水", kBlack},          {"Thursday 木", kBlack}, {"Friday 金", kBlack},
    {"Saturday 土", rgb(30, 70, 235)},
};

TEST(Artwork, WeekdayGlyphsAreInkOnTheWeekdayGrey) {
    const Surface& strip = art(106);
    std::set<std::vector<uint32_t>> shapes;
    for (int w = 0; w < 7; ++w) {
        const WeekdayCase& day = kWeekdays[w];
        SCOPED_TRACE(day.name);
        std::vector<uint32_t> shape;
        int ink = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 50 + 8 * w; x <= 57 + 8 * w; ++x) {
                const uint32_t p = strip.at(x, y);
                if (x == 57 + 8 * w || y == 7) {
                    EXPECT_EQ(p, kWeekdayGround) << x << "," << y;
                    continue;
                }
                shape.push_back(p);
                if (p == day.ink) ++ink;
                if (p == kWeekdayGround || p == day.ink) continue;
                // Only the black glyphs have softer strokes, in dark neutral greys.
                EXPECT_EQ(day.ink, kBlack) << x << "," << y;
                EXPECT_TRUE(red(p) == green(p) && green(p) == blue(p) && grey(p) < 128) << x << "," << y;
            }
        }
        EXPECT_GE(ink, 9);
        shapes.insert(shape);
    }
    EXPECT_EQ(shapes.size(), 7u);
}

// ---- The icon ----

TEST(Artwork, IconIsOne32By32ImageOf16ColoursWithAnAndMask) {
    const res::Blob ico = res::icon(101);
    ASSERT_EQ(ico.size, 6u + 16 + 40 + 16 * 4 + 32 * 16 + 32 * 4);
    EXPECT_EQ(u16(ico.data), 0u);
    EXPECT_EQ(u16(ico.data + 2), 1u);  // an icon
    EXPECT_EQ(u16(ico.data + 4), 1u);  // one image
    const uint8_t* entry = ico.data + 6;
    EXPECT_EQ(entry[0], 32);
    EXPECT_EQ(entry[1], 32);
    EXPECT_EQ(entry[2], 16);
    EXPECT_EQ(u16(entry + 6), 4u);
    EXPECT_EQ(u32(entry + 8), ico.size - 22);
    EXPECT_EQ(u32(entry + 12), 22u);
    const uint8_t* dib = ico.data + 22;
    EXPECT_EQ(u32(dib), 40u);
    EXPECT_EQ(u32(dib + 4), 32u);
    EXPECT_EQ(u32(dib + 8), 64u);  // the picture and its mask
    EXPECT_EQ(u16(dib + 14), 4u);
    // AND mask (bottom row first, 4 bytes a row): the corners are transparent, the middle not.
    const uint8_t* andMask = dib + 40 + 64 + 32 * 16;
    auto transparent = [&](int x, int y) { return (andMask[(31 - y) * 4 + x / 8] >> (7 - x % 8) & 1) != 0; };
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_TRUE(transparent(x, y)) << x << "," << y;
    for (int y = 4; y < 28; ++y) EXPECT_FALSE(transparent(16, y)) << y;
    EXPECT_EQ(res::icon(102).data, nullptr);
}

TEST(Artwork, UnknownResourceNumbersAreEmpty) {
    for (int id : {0, 100, 108, 1}) {
        EXPECT_EQ(res::bitmap(id).data, nullptr) << id;
        EXPECT_EQ(res::bitmap(id).size, 0u) << id;
    }
    EXPECT_EQ(res::icon(1).size, 0u);
}

// ---- Regeneration ----

#ifdef TARNWELL_ARTGEN
std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Artwork, GeneratorRedrawsTheCommittedFilesByteForByte) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarnwell-artgen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string command = std::string("\"") + TARNWELL_ARTGEN + "\" \"" + dir.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::filesystem::path committed = TARNWELL_ARTWORK_DIR;
    for (int id = 101; id <= 107; ++id) {
        const std::string name = "bitmap" + std::to_string(id) + ".bmp";
        const std::vector<uint8_t> drawn = readFile(dir / name);
        EXPECT_FALSE(drawn.empty()) << name;
        EXPECT_EQ(drawn, readFile(committed / name)) << name << " differs: run the 'artwork' target";
        const res::Blob embedded = res::bitmap(id);
        EXPECT_EQ(drawn, std::vector<uint8_t>(embedded.data, embedded.data + embedded.size)) << name;
    }
    const std::vector<uint8_t> sizes = readFile(dir / "icon101-sizes.ico");
    EXPECT_FALSE(sizes.empty());
    EXPECT_EQ(sizes, readFile(committed / "icon101-sizes.ico"))
        << "icon101-sizes.ico differs: run the 'artwork' target";
    const std::vector<uint8_t> icon = readFile(dir / "icon101.ico");
    EXPECT_EQ(icon, readFile(committed / "icon101.ico")) << "icon101.ico differs: run the 'artwork' target";
    const res::Blob embedded = res::icon(101);
    EXPECT_EQ(icon, std::vector<uint8_t>(embedded.data, embedded.data + embedded.size));
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace tw
