// Where the pop-up menu opens when a surface of the clock stays above the program's menus.
#include <gtest/gtest.h>

#include "platform/qt/menuplace.h"

namespace tw::qt {
namespace {

// The wanted y is the pointer's own y in each case; only x moves, and only when the menu at the
// pointer would overlap the surface.
TEST(MenuPlace, BesideTheSurfaceThatStaysAboveItElseAtThePointer) {
    const QRect screen(0, 0, 1024, 768);
    const QSize menu(157, 182);
    const QRect clock(300, 200, 88, 88);
    struct Case {
        const char* what;
        QPoint pointer;
        // An empty rectangle means no surface stays above the menus.
        QRect above;
        QPoint want;
    } cases[] = {
        {"menus open above the clock (X11)", {320, 244}, QRect(), {320, 244}},
        {"on the face: right of the clock", {320, 244}, clock, {388, 244}},
        {"left of the clock, the menu reaching under it", {200, 244}, clock, {388, 244}},
        {"clear of the clock already", {100, 400}, clock, {100, 400}},
        {"at the screen's right edge: left of the clock", {960, 244}, QRect(936, 200, 88, 88), {779, 244}},
        {"no room on either side: right of it", {60, 244}, QRect(40, 200, 88, 88), {128, 244}},
    };
    // Right of the clock is 300 + 88 = 388. With the clock at 936 that side starts at 1024, the
    // screen's end, so the menu goes left, to 936 - 157 = 779.
    for (const Case& c : cases) EXPECT_EQ(menuPlace(c.pointer, menu, c.above, screen), c.want) << c.what;
    // Right would end at 128 + 157 = 285, past 240; left would start at 40 - 157 = -117. Right is
    // the fallback.
    EXPECT_EQ(menuPlace({100, 100}, menu, QRect(40, 200, 88, 88), QRect(0, 0, 240, 400)), QPoint(128, 100))
        << "a screen too narrow for either side";
}

}  // namespace
}  // namespace tw::qt
