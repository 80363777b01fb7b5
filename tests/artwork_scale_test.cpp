// The artwork that the generator draws at a screen scale, as the program uses it: the layout
// at every scale (hands turning about the dial's centre in all four columns, glyphs inside their
// windows), the 1x pictures equal to the embedded bitmaps, the silhouette masks, the proportions
// of the 1x artwork, and edges drawn at the scale, not doubled pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "face/face.h"
#include "platform/bmp.h"
#include "sim_fixture.h"

namespace tw::test {
namespace {

constexpr double kScales[] = {1, 1.25, 1.5, 1.75, 2, 3};

int channel(uint32_t p, int shift) { return static_cast<int>(p >> shift & 0xFF); }
double grey(uint32_t p) { return (channel(p, 16) + channel(p, 8) + channel(p, 0)) / 3.0; }
int difference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(channel(a, shift) - channel(b, shift)));
    return d;
}

TEST(ArtworkScale, TheLayoutMeetsTheDialsCentreAndHoldsTheGlyphsAtEveryScale) {
    for (const double s : kScales) {
        SCOPED_TRACE(s);
        const artgen::FaceGeometry g = artgen::faceGeometry(s);
        EXPECT_EQ(g.window, std::lround(88 * s));
        EXPECT_EQ(g.picture, std::lround(86 * s));
        EXPECT_NEAR(g.centre, 43 * s, 0.5);
        for (const artgen::HandCell& h : {g.hour, g.minute}) {
            EXPECT_NEAR(h.cell, (h.positions == 18 ? 24 : 36) * s, 0.5);
            // Column 0's pivot (pivot, c - pivot) drawn at (origin, inset); column 2's
            // (c - pivot, pivot) at (inset, origin): both on the centre.
            EXPECT_DOUBLE_EQ(g.handOrigin + g.pivot, g.centre);
            EXPECT_DOUBLE_EQ(h.inset + h.cell - g.pivot, g.centre);
            EXPECT_GE(h.inset, 0);
        }
        EXPECT_NEAR(g.pivot, 2 * s, 0.5);
        const double capCentre = g.capOrigin + g.capCell / 2.0;
        EXPECT_NEAR(capCentre, g.centre, 0.5);
        for (const auto& [w, left, width] :
             {std::tuple{g.dateWindow, g.tensLeft, g.digitWidth}, std::tuple{g.dateWindow, g.onesLeft, g.digitWidth},
              std::tuple{g.weekdayWindow, g.weekdayLeft, g.weekdayWidth}}) {
            EXPECT_GE(left, w.left);
            EXPECT_LE(left + width, w.right);
            EXPECT_EQ(g.glyphTop, w.top);
            EXPECT_EQ(g.glyphTop + g.glyphHeight, w.bottom);
        }
        EXPECT_LT(g.tensLeft + g.digitWidth, g.onesLeft + 1);
        EXPECT_EQ(g.stripWidth, g.weekdayBase + 7 * g.weekdayPitch);
        // The cap and its mask lie in the corner that the round window never shows.
        const double r = (g.regionTo - g.regionFrom) / 2.0, c = (g.regionTo + g.regionFrom) / 2.0;
        EXPECT_GT(std::hypot(c - 2 * g.capCell, c - g.capCell), r);
    }
}

TEST(ArtworkScale, AtOneTheGeneratorDrawsTheEmbeddedBitmaps) {
    for (int id = 101; id <= 107; ++id) {
        SCOPED_TRACE(id);
        const Surface drawn = scaledPicture(id, 1), embedded = loadBitmapResource(id);
        ASSERT_EQ(drawn.width, embedded.width);
        ASSERT_EQ(drawn.height, embedded.height);
        EXPECT_TRUE(drawn.pixels == embedded.pixels);
    }
}

TEST(ArtworkScale, HandsAreSilhouettedAndInProportionAtOneAndAHalfAndTwo) {
    struct HandCase {
        int image, mask, cell, frames;
        double reach, width;  // at 1x: from the pivot to the tip; across the shaft, half way
    };
    const HandCase hands[] = {{101, 107, 24, 19, 21, 2.6}, {102, 103, 36, 16, 32.5, 1.8}};
    for (const double s : {1.0, 1.5, 2.0}) {
        const artgen::FaceGeometry g = artgen::faceGeometry(s);
        for (const HandCase& h : hands) {
            SCOPED_TRACE(::testing::Message() << "scale " << s << ", bitmap " << h.image);
            const Surface image = scaledPicture(h.image, s), mask = scaledPicture(h.mask, s);
            const int c = static_cast<int>(std::lround(h.cell * s));
            ASSERT_EQ(image.width, c);
            ASSERT_EQ(image.height, h.frames * c);
            int impure = 0, leaks = 0, holes = 0;
            for (size_t i = 0; i < image.pixels.size(); ++i) {
                impure += mask.pixels[i] != 0xFFFFFF && mask.pixels[i] != 0;
                leaks += mask.pixels[i] == 0xFFFFFF && image.pixels[i] != 0;
                holes += mask.pixels[i] == 0 && image.pixels[i] == 0;
            }
            EXPECT_EQ(impure + leaks + holes, 0);
            // Frame 0 points straight up from the pivot (pivot, c - pivot): its tip's reach, and
            // its width half way out.
            int top = c;
            for (int y = 0; y < c && top == c; ++y)
                for (int x = 0; x < c; ++x)
                    if (mask.at(x, y) == 0) top = y;
            EXPECT_NEAR(c - g.pivot - top, h.reach * s, 1.0);
            const int mid = static_cast<int>(c - g.pivot - h.reach * s / 2);
            double across = 0;
            for (int x = 0; x < c; ++x) across += grey(image.at(x, mid)) / 222;
            EXPECT_NEAR(across, h.width * s, 0.6 * s);
        }
    }
}

// The clock's own face at 10:10:30 with the second hand, on a screen at `scale`.
Surface faceAt(double scale) {
    Rig rig("[seh]\r\nseh=-1\r\n");  // drawn at 1x, then at the scale
    rig.sim.scaleChanged(scale);
    rig.sim.setTime(2026, 12, 20, 10, 10, 30);
    rig.sim.tick();
    return rig.form.surfaces().Picture1;
}

TEST(ArtworkScale, TheFaceKeepsItsProportionsAtOneAndAHalfAndTwo) {
    const Surface one = faceAt(1);
    auto darkShare = [](const Surface& f) {
        return static_cast<double>(
                   std::count_if(f.pixels.begin(), f.pixels.end(), [](uint32_t p) { return grey(p) < 60; })) /
               static_cast<double>(f.pixels.size());
    };
    for (const double s : {1.5, 2.0}) {
        SCOPED_TRACE(s);
        const Surface face = faceAt(s);
        ASSERT_EQ(face.width, std::lround(86 * s));
        // The dial takes the same share of the face, and each part lies where it lies at 1x:
        // the picture sampled at the 1x pixel's centre matches the 1x face away from edges.
        EXPECT_NEAR(darkShare(face), darkShare(one), 0.015);
        const artgen::FaceGeometry g = artgen::faceGeometry(s);
        int far = 0, flat = 0;
        for (int y = 1; y < 85; ++y)
            for (int x = 1; x < 85; ++x) {
                const uint32_t p = one.at(x, y);
                if (difference(p, one.at(x - 1, y)) > 8 || difference(p, one.at(x + 1, y)) > 8 ||
                    difference(p, one.at(x, y - 1)) > 8 || difference(p, one.at(x, y + 1)) > 8)
                    continue;  // an edge at 1x: the scaled edge may lie half a pixel away
                ++flat;
                const int sx = static_cast<int>(g.centre + (x + 0.5 - 43) * s);
                const int sy = static_cast<int>(g.centre + (y + 0.5 - 43) * s);
                far += difference(face.at(sx, sy), p) > 40;
            }
        EXPECT_LT(far, flat / 50) << far << " of " << flat << " flat pixels far from the 1x face";
        // The Sunday glyph is red, the day's digits dark, in their windows.
        bool red = false, dark = false;
        for (int y = g.glyphTop; y < g.glyphTop + g.glyphHeight; ++y) {
            for (int x = g.weekdayLeft; x < g.weekdayLeft + g.weekdayWidth; ++x)
                red = red || (channel(face.at(x, y), 16) > 180 && channel(face.at(x, y), 8) < 90);
            for (int x = g.onesLeft; x < g.onesLeft + g.digitWidth; ++x) dark = dark || grey(face.at(x, y)) < 60;
        }
        EXPECT_TRUE(red);
        EXPECT_TRUE(dark);
    }
}

// Of the 2 x 2 blocks of a 2x face that lie on an edge of the 1x face (the bezel, the marks,
// the windows, the hands, the glyphs), the share that is not one colour.
double detailedEdgeShare(const Surface& one, const Surface& two) {
    int edges = 0, detailed = 0;
    for (int y = 1; y < 85; ++y)
        for (int x = 1; x < 85; ++x) {
            const uint32_t p = one.at(x, y);
            if (difference(p, one.at(x + 1, y)) <= 24 && difference(p, one.at(x, y + 1)) <= 24) continue;
            ++edges;
            const uint32_t a = two.at(2 * x, 2 * y);
            detailed += difference(a, two.at(2 * x + 1, 2 * y)) > 8 || difference(a, two.at(2 * x, 2 * y + 1)) > 8 ||
                        difference(a, two.at(2 * x + 1, 2 * y + 1)) > 8;
        }
    return static_cast<double>(detailed) / edges;
}

TEST(ArtworkScale, AtTwoTheEdgesAreDrawnNotDoubled) {
    const Surface one = faceAt(1), two = faceAt(2);
    ASSERT_EQ(two.width, 172);
    EXPECT_GT(detailedEdgeShare(one, two), 0.5);
    // The measure itself: the 1x face with every pixel doubled has no such block.
    Surface doubled("doubled", 172, 172);
    for (int y = 0; y < 172; ++y)
        for (int x = 0; x < 172; ++x) doubled.at(x, y) = one.at(x / 2, y / 2);
    EXPECT_EQ(detailedEdgeShare(one, doubled), 0.0);
}

}  // namespace
}  // namespace tw::test
