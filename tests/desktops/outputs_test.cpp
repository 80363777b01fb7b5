// The output a layer surface goes on for a place in the compositor's layout.
#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>

#include "platform/qt/wayland/layershell.h"

namespace tw::qt {
namespace {

// The clock is 88 wide and high, so its middle is place + 44: from x 1000 it is 1044, on the
// second output, and from 970 it is 1014, still on the first.
TEST(LayerOutputs, TheOutputThatHoldsTheClocksMiddleElseTheNearest) {
    const std::vector<QRect> sideBySide = {QRect(0, 0, 1024, 768), QRect(1024, 0, 1024, 768)};
    struct Case {
        const char* what;
        std::vector<QRect> outputs;
        QPoint place;
        // An index into outputs, or -1 when the list is empty.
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
    // The empty QRect must be passed over, not measured as a point at the origin: that point is
    // nearer to the middle (344, 244) than the second output is, yet 1 is wanted.
    for (const Case& c : cases) EXPECT_EQ(outputFor(c.outputs, c.place), c.want) << c.what;
}

}  // namespace
}  // namespace tw::qt
