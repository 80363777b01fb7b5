// The shared software raster that every backend's faces come from.
#include <gtest/gtest.h>

#include "platform/surface.h"

namespace tw {
namespace {

// Checks the pixel copying of the software raster: blit with its raster operations and clipping,
// paintPicture with mirrored extents, and assignPicture with and without autosizing. The pictures
// come from this helper, which numbers pixels row by row from base, so a value in the destination
// tells which source pixel landed there. With w = 3 and base = 10, pixel (2, 1) holds 10 + 1 * 3 +
// 2 = 15.
Surface numbered(const char* name, int w, int h, uint32_t base) {
    Surface s(name, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.at(x, y) = base + static_cast<uint32_t>(y * w + x);
    return s;
}

TEST(Blit, AppliesEachRasterOperationToEveryBit) {
    struct Case {
        uint32_t rop, dst, src, out;
    } cases[] = {
        {kSRCCOPY, 0x123456, 0xA5C3F0, 0xA5C3F0},   {kSRCAND, 0xFFFFFF, 0x0F0F0F, 0x0F0F0F},
        {kSRCAND, 0x00FF00, 0xFFFFFF, 0x00FF00},  // a white mask keeps the face
        {kSRCAND, 0x123456, 0x000000, 0x000000},  // a black mask clears it
        {kSRCINVERT, 0x123456, 0x000000, 0x123456}, {kSRCINVERT, 0x000000, 0xA5C3F0, 0xA5C3F0},
        {kSRCINVERT, 0xFFFFFF, 0x0F0F0F, 0xF0F0F0},
    };
    for (const Case& c : cases) {
        Surface d("d", 2, 2, c.dst), s("s", 2, 2, c.src);
        EXPECT_TRUE(blit(d, 0, 0, 2, 2, s, 0, 0, c.rop));
        for (uint32_t p : d.pixels) EXPECT_EQ(p, c.out) << std::hex << c.rop;
    }
}

TEST(Blit, RefusesUnknownRasterOperations) {
    Surface d("d", 2, 2, 7), s("s", 2, 2, 9);
    // The refusal must come before any pixel is written: all four keep their 7.
    EXPECT_FALSE(blit(d, 0, 0, 2, 2, s, 0, 0, 0x00EE0086));
    EXPECT_EQ(d.pixels, std::vector<uint32_t>(4, 7));
}

TEST(Blit, ClipsAtTheEdgesOfBothSurfaces) {
    // x, y, w and h give the destination rectangle; sx and sy are the source point that belongs to
    // its top-left corner, even where that corner is clipped away.
    struct Case {
        int x, y, w, h, sx, sy;
    } cases[] = {
        {-2, -1, 4, 3, 0, 0},  // past the destination's top-left
        {3, 2, 5, 5, 0, 0},    // past its bottom-right
        {0, 0, 4, 4, 2, 1},    // past the source's bottom-right
        {1, 1, 3, 3, -1, -2},  // before the source's top-left
        {0, 0, 0, 3, 0, 0},    // empty
        {9, 9, 2, 2, 0, 0},    // wholly outside
    };
    // The values run from 100 to 111, so none can be mistaken for the destination's fill of 1.
    const Surface src = numbered("s", 4, 3, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx << ","
                                        << c.sy);
        Surface dst("d", 5, 4, 1);
        blit(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, kSRCCOPY);
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x) {
                // Works out the expected result pixel by pixel, without clipping a rectangle. For
                // the case 1,1 3x3 from -1,-2, the destination pixel (2, 3) has i = 1 and j = 2,
                // hence source (0, 0), value 100; its neighbour (1, 3) maps to u = -1 and keeps
                // its 1.
                const int i = x - c.x, j = y - c.y, u = c.sx + i, v = c.sy + j;
                // The contains test also guards the src.at below, which is read only for copied
                // pixels.
                const bool copied = i >= 0 && j >= 0 && i < c.w && j < c.h && src.contains(u, v);
                EXPECT_EQ(dst.at(x, y), copied ? src.at(u, v) : 1u) << x << "," << y;
            }
    }
}

// A negative extent runs from the origin towards smaller coordinates, the origin included: dx = 5
// with dw = -3 fills columns 5, 4 and 3 in that order. With dx = 1 the third column would be -1
// and is dropped, which leaves 11 10.
TEST(PaintPicture, NegativeExtentsFlipWithTheOriginTakingTheFirstPixel) {
    const Surface pic = numbered("p", 3, 2, 10);  // 10 11 12 / 13 14 15
    struct Case {
        int dx, dy, dw, dh;
        std::vector<uint32_t> out;  // 8 x 2 destination, 0 where untouched
    } cases[] = {
        {0, 0, 3, 2, {10, 11, 12, 0, 0, 0, 0, 0, 13, 14, 15, 0, 0, 0, 0, 0}},
        {3, 1, 3, -2, {0, 0, 0, 13, 14, 15, 0, 0, 0, 0, 0, 10, 11, 12, 0, 0}},   // upside down
        {5, 1, -3, -2, {0, 0, 0, 15, 14, 13, 0, 0, 0, 0, 0, 12, 11, 10, 0, 0}},  // half a turn
        {7, 0, -3, 2, {0, 0, 0, 0, 0, 12, 11, 10, 0, 0, 0, 0, 0, 15, 14, 13}},   // left to right
        {1, 0, -3, 2, {11, 10, 0, 0, 0, 0, 0, 0, 14, 13, 0, 0, 0, 0, 0, 0}},     // clipped at the left edge
    };
    for (const Case& c : cases) {
        Surface dst("d", 8, 2, 0);
        paintPicture(dst, pic, c.dx, c.dy, c.dw, c.dh, 0, 0, 3, 2);
        EXPECT_EQ(dst.pixels, c.out) << c.dx << "," << c.dy << " " << c.dw << "x" << c.dh;
    }
}

TEST(AssignPicture, AutoSizedBoxTakesThePictureSizeOthersKeepTheirs) {
    const Surface pic = numbered("p", 3, 2, 10);
    Surface grows("da", 2, 5, 0), keeps("Picture1", 4, 3, 0);
    assignPicture(grows, pic, true, 0xF0F0F0);
    EXPECT_EQ(grows.width, 3);
    EXPECT_EQ(grows.height, 2);
    EXPECT_EQ(grows.pixels, pic.pixels);
    // Without autosizing the 3 x 2 picture sits at the top left of the 4 x 3 box, so column 3 and
    // row 2 get the background colour.
    assignPicture(keeps, pic, false, 0xF0F0F0);
    EXPECT_EQ(keeps.width, 4);
    EXPECT_EQ(keeps.at(2, 1), 15u);
    EXPECT_EQ(keeps.at(3, 0), 0xF0F0F0u) << "outside the picture: the background";
    EXPECT_EQ(keeps.at(0, 2), 0xF0F0F0u);
}

}  // namespace
}  // namespace tw
