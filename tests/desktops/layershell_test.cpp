// The layer surface: the output it goes on for a place in the compositor's layout, where the
// pointer that drags it is, from a mouse's relative motion or an absolute pointer's positions,
// and the scale its face is drawn at, with the disc that takes the pointer at that scale.
#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>

#include <cmath>

#include "platform/qt/wayland/layershell.h"

namespace tw::qt {
namespace {

TEST(LayerOutputs, TheOutputThatHoldsTheClocksMiddleElseTheNearest) {
    const std::vector<QRect> sideBySide = {QRect(0, 0, 1024, 768), QRect(1024, 0, 1024, 768)};
    struct Case {
        const char* what;
        std::vector<QRect> outputs;
        QPoint place;
        int want;
    } cases[] = {
        {"on the first", sideBySide, {300, 200}, 0},
        {"dragged onto the second", sideBySide, {1350, 200}, 1},
        {"across the seam, its middle on the second", sideBySide, {1000, 200}, 1},
        {"across the seam, its middle on the first", sideBySide, {970, 200}, 0},
        {"past the right edge of all", sideBySide, {3000, 200}, 1},
        {"above the first", sideBySide, {100, -500}, 0},
        {"the second output gone", {QRect(0, 0, 1024, 768)}, {1350, 200}, 0},
        {"an output whose place is not told yet", {QRect(), QRect(1024, 0, 1024, 768)}, {300, 200}, 1},
        {"no outputs", {}, {300, 200}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(outputFor(c.outputs, c.place), c.want) << c.what;
}

TEST(LayerDrag, RelativeMotionLeadsWhereItComesAbsolutePositionsElse) {
    DragMotion mouse;
    mouse.press({330, 240});
    EXPECT_EQ(mouse.absolute({331, 240}), QPoint(331, 240)) << "a motion before any relative one";
    EXPECT_EQ(mouse.relative(5.5, -2), QPoint(336, 238));
    EXPECT_EQ(mouse.relative(0.25, 0.25), QPoint(336, 238));
    EXPECT_EQ(mouse.relative(0.25, -0.25), QPoint(336, 238));
    EXPECT_EQ(mouse.absolute({300, 200}), std::nullopt) << "counted from where the surface was: not taken";

    DragMotion tablet;  // kwin's nested seat: no relative motion at all
    tablet.press({330, 240});
    EXPECT_EQ(tablet.absolute({460, 150}), QPoint(460, 150));
    EXPECT_EQ(tablet.absolute({461, 149}), QPoint(461, 149));

    mouse.press({10, 10});  // a new drag starts without the last one's relative motion
    EXPECT_EQ(mouse.absolute({12, 10}), QPoint(12, 10));
}

TEST(LayerScale, TheCompositorsFractionalScaleAsItStandsElseAnIntegerBufferScale) {
    struct Case {
        const char* what;
        bool fractional;
        uint32_t preferred120;
        int preferredBuffer, outputs;
        double want;
    } cases[] = {
        {"kwin at 1.5: its preferred scale, not the output's 2", true, 180, 0, 2, 1.5},
        {"1.25", true, 150, 0, 2, 1.25},
        {"a scale between the quarters (1.1), as it stands", true, 132, 0, 2, 1.1},
        {"fractional, not told yet: the output's scale meanwhile", true, 0, 0, 2, 2},
        {"fractional at 2", true, 240, 0, 2, 2},
        {"fractional below 1: drawn at 1", true, 90, 0, 1, 1},
        {"fractional above 3: drawn at 3", true, 480, 0, 4, 3},
        {"no fractional scaling: its preferred scale is not taken", false, 180, 0, 2, 2},
        {"the compositor's preferred buffer scale over the outputs' guess", false, 0, 1, 2, 1},
        {"... and up", false, 0, 2, 1, 2},
        {"neither told: the outputs' scale", false, 0, 0, 3, 3},
        {"an output of scale 4: drawn at 3", false, 0, 0, 4, 3},
        {"no output scale known", false, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(layerScale(c.fractional, c.preferred120, c.preferredBuffer, c.outputs), c.want) << c.what;
}

TEST(LayerScale, TheBufferIsTheSurfaceAtTheScaleRoundedHalfAwayFromZero) {
    EXPECT_EQ(layerBufferSize(1), 88);
    EXPECT_EQ(layerBufferSize(1.5), 132);
    EXPECT_EQ(layerBufferSize(2), 176);
    EXPECT_EQ(layerBufferSize(3), 264);
    // Every scale the compositor can send from 1 to 3: 88 * k / 120 rounded, in whole numbers.
    for (uint32_t k = 120; k <= 360; ++k)
        EXPECT_EQ(layerBufferSize(layerScale(true, k, 0, 1)), static_cast<int>((88 * k + 60) / 120)) << k;
}

// The row spans of the disc inscribed in a square of `size` device pixels.
std::vector<QRect> discSpans(int size) {
    std::vector<QRect> spans;
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        const double dy = y + 0.5 - r, half = std::sqrt(std::max(0.0, r * r - dy * dy));
        const int left = static_cast<int>(std::lround(r - half)), right = static_cast<int>(std::lround(r + half));
        if (right > left) spans.emplace_back(left, y, right - left, 1);
    }
    return spans;
}

bool inRegion(const std::vector<QRect>& region, int x, int y) {
    for (const QRect& r : region)
        if (r.contains(x, y)) return true;
    return false;
}

TEST(LayerScale, TheDiscTakesThePointerWhereTheFaceIsInSurfacePixels) {
    EXPECT_EQ(surfaceDisc(discSpans(88), 1), discSpans(88));
    for (const double s : {1.25, 1.5, 1.1, 2.0, 3.0}) {
        SCOPED_TRACE(s);
        const int size = layerBufferSize(s);
        const std::vector<QRect> device = discSpans(size), surface = surfaceDisc(device, s);
        int rows = 0;
        for (int y = 0; y < 88; ++y) {
            bool any = false;
            for (int x = 0; x < 88; ++x) {
                // A surface pixel whose middle lies on the face takes the pointer; one that
                // touches no pixel of the face does not.
                const int mx = static_cast<int>(std::floor((x + 0.5) * s)),
                          my = static_cast<int>(std::floor((y + 0.5) * s));
                if (inRegion(device, mx, my)) {
                    EXPECT_TRUE(inRegion(surface, x, y)) << x << "," << y;
                }
                bool touches = false;
                for (int dy = static_cast<int>(std::floor(y * s)); dy < std::ceil((y + 1) * s); ++dy)
                    for (int dx = static_cast<int>(std::floor(x * s)); dx < std::ceil((x + 1) * s); ++dx)
                        touches = touches || inRegion(device, dx, dy);
                if (!touches) {
                    EXPECT_FALSE(inRegion(surface, x, y)) << x << "," << y;
                }
                any = any || inRegion(surface, x, y);
            }
            rows += any;
        }
        EXPECT_EQ(rows, 88) << "a row of the disc without a span";
    }
}

}  // namespace
}  // namespace tw::qt
