// Form1's window: the elliptic region's row spans and the face image's row diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/qt/window.h"

namespace tw::qt::test {
namespace {

// ---- ellipseSpans ----

TEST(EllipseSpans, TheClocksRegionIsASymmetricDiscOfColumnsAndRowsOneTo86) {
    // The right and bottom edges are excluded, and so is one more column and row: a box from 1 to
    // 88 gives 88 - 1 - 1 = 86 rows, 1 to 86, and as many columns at the widest.
    const std::vector<Span> spans = ellipseSpans(1, 1, 88, 88);
    ASSERT_EQ(spans.size(), 86u) << "one span a row";
    int widest = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        SCOPED_TRACE(testing::Message() << "row " << s.y);
        EXPECT_EQ(s.y, static_cast<int16_t>(1 + i)) << "rows 1 to 86 in order";
        EXPECT_EQ(s.height, 1);
        EXPECT_GE(s.x, 1);
        EXPECT_LE(s.x + s.width - 1, 86) << "right and bottom excluded: column 87 stays out";
        // The first and last columns add up to 1 + 86 = 87 on a centred row, whatever its width; a
        // span one column off would give 86 or 88.
        EXPECT_EQ(s.x + (s.x + s.width - 1), 87) << "centred";
        const Span& mirror = spans[spans.size() - 1 - i];
        EXPECT_EQ(s.x, mirror.x) << "the lower half mirrors the upper";
        EXPECT_EQ(s.width, mirror.width);
        // Widths need only be compared down the upper half, since the mirror check above carries
        // the result to the lower one.
        if (i > 0 && i < spans.size() / 2) {
            EXPECT_GE(s.width, spans[i - 1].width) << "convex";
        }
        widest = std::max<int>(widest, s.width);
    }
    EXPECT_EQ(widest, 86) << "the middle rows reach columns 1 and 86";
    EXPECT_LT(spans.front().width, 20) << "the top row is a short cap, not a square's edge";
}

TEST(EllipseSpans, WidthAndHeightAreNotSwapped) {
    // Swapped sides would give ten rows of at most four columns; the right way round, 11 by 5
    // gives 5 - 0 - 1 = 4 rows of at most ten.
    const std::vector<Span> spans = ellipseSpans(0, 0, 11, 5);
    ASSERT_EQ(spans.size(), 4u);
    for (const Span& s : spans) EXPECT_LE(s.x + s.width, 10) << s.y;
    EXPECT_EQ(spans[1].width, 10);
    EXPECT_LT(spans[0].width, spans[1].width);
}

TEST(EllipseSpans, ABoxWithNoInsideHasNoSpans) {
    // A box needs a difference of at least 2 each way: 6 - 5 - 1 leaves 0, and the upside-down box
    // gives 1 - 9 - 1 = -9, which must not turn into a huge row count.
    struct Case {
        int32_t left, top, right, bottom;
    } cases[] = {
        {5, 5, 6, 9},  // one column wide
        {5, 5, 9, 6},  // one row high
        {3, 3, 3, 3},  // empty
        {9, 9, 1, 1},  // upside down
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ellipseSpans(c.left, c.top, c.right, c.bottom).empty())
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    EXPECT_EQ(ellipseSpans(0, 0, 2, 2).size(), 1u) << "two pixels across: the one pixel at its centre";
}

// ---- ClockWindow::setFace ----

Surface face(int width, int height, uint32_t colour) {
    Surface s;
    s.width = width;
    s.height = height;
    // Rows lie one after another without padding, so the tests reach pixel (x, y) at y * width +
    // x. The cast makes the product a size_t before it can overflow an int.
    s.pixels.assign(static_cast<size_t>(width) * height, colour);
    return s;
}

// The image gives back an opaque alpha byte, so a face pixel 0x123456 is expected here as
// 0xFF123456.
uint32_t shown(const ClockWindow& w, int x, int y) { return w.image().pixel(x, y); }

TEST(SetFace, ReturnsTheBandOfRowsThatChanged) {
    ClockWindow w;
    Surface f = face(86, 86, 0x000000);
    EXPECT_TRUE(w.setFace(f).isNull()) << "black on the black start image: nothing changed";

    f.pixels[10 * 86 + 40] = 0x123456;
    // The band takes the window image's full 88 columns, not the face's 86.
    EXPECT_EQ(w.setFace(f), QRect(0, 10, 88, 1)) << "one pixel: its whole row";
    EXPECT_EQ(shown(w, 40, 10), 0xFF123456u);
    EXPECT_TRUE(w.setFace(f).isNull()) << "the same face again";

    f.pixels[5 * 86 + 1] = 0xFFFFFF;
    f.pixels[20 * 86 + 2] = 0xFFFFFF;
    EXPECT_EQ(w.setFace(f), QRect(0, 5, 88, 16)) << "rows 5 to 20: one band over the unchanged rows between";

    f.pixels[85 * 86 + 7] = 0xAA0000;
    EXPECT_EQ(w.setFace(f), QRect(0, 85, 88, 2)) << "the last row and its copy below the face";
    EXPECT_EQ(shown(w, 7, 86), 0xFFAA0000u);
}

TEST(SetFace, TheFacesEdgePixelsAreRepeatedIntoTheMargin) {
    ClockWindow w;
    Surface f = face(86, 86, 0x000000);
    // Each row gets its own green value, row 3 for instance 0x000300, so a margin pixel copied
    // from the wrong row shows up.
    for (int y = 0; y < 86; ++y) f.pixels[static_cast<size_t>(y) * 86 + 85] = 0x000100 * static_cast<uint32_t>(y);
    f.pixels[85 * 86 + 0] = 0x0000FF;
    w.setFace(f);
    for (int y = 0; y < 86; ++y)
        EXPECT_EQ(shown(w, 86, y), shown(w, 85, y)) << "column 86 repeats column 85, row " << y;
    EXPECT_EQ(shown(w, 0, 86), 0xFF0000FFu) << "row 86 repeats row 85";
    EXPECT_EQ(shown(w, 86, 86), shown(w, 85, 85)) << "and the corner";
    for (int i = 0; i < 88; ++i) {
        EXPECT_EQ(shown(w, 87, i), 0xFF000000u) << "column 87 is outside the region, untouched";
        EXPECT_EQ(shown(w, i, 87), 0xFF000000u) << "row 87 too";
    }
}

TEST(SetFace, ASmallerFaceGoesToTheCornerWithoutRepetition) {
    ClockWindow w;
    const QRect band = w.setFace(face(40, 30, 0xFFFFFF));
    EXPECT_EQ(band, QRect(0, 0, 88, 30));
    EXPECT_EQ(shown(w, 39, 29), 0xFFFFFFFFu);
    EXPECT_EQ(shown(w, 40, 29), 0xFF000000u) << "no column repeated";
    EXPECT_EQ(shown(w, 39, 30), 0xFF000000u) << "no row repeated";
    // Row 0 counts as changed because its columns from 40 on were still black; rows 0 to 85 and
    // the copy in row 86 make 87.
    EXPECT_EQ(w.setFace(face(100, 100, 0xFFFFFF)), QRect(0, 0, 88, 87)) << "a larger one is cut to 86 x 86";
    EXPECT_EQ(shown(w, 86, 86), 0xFFFFFFFFu);
    EXPECT_EQ(shown(w, 87, 87), 0xFF000000u);
}

}  // namespace
}  // namespace tw::qt::test
