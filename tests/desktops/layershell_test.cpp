// The layer surface: the output it goes on for a place in the compositor's layout, and where the
// pointer that drags it is, from a mouse's relative motion or an absolute pointer's positions.
#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>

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

}  // namespace
}  // namespace tw::qt
