// Where the window manager does not keep the clock above: which restackings make the program
// raise its kept windows again.
#include <gtest/gtest.h>

#include "platform/qt/x11/keepabove.h"

namespace tw::qt {
namespace {

constexpr xcb_window_t kClock = 0x100, kBoxFrame = 0x200, kXterm = 0x300, kPanel = 0x400;

TEST(KeepAbove, RaisesAgainOnlyWhenAnotherWindowCameAboveAKeptOne) {
    struct Case {
        const char* what;
        std::vector<xcb_window_t> stack;  // bottom to top
        xcb_window_t changed;
        bool raise;
    } cases[] = {
        {"an xterm raised over the clock", {kPanel, kClock, kXterm}, kXterm, true},
        {"an xterm raised over the box, the clock above both", {kBoxFrame, kXterm, kClock}, kXterm, true},
        {"an xterm that stays below", {kXterm, kClock, kBoxFrame}, kXterm, false},
        {"a window that moved below the kept ones", {kPanel, kClock, kBoxFrame}, kPanel, false},
        {"the box's frame raised (the program's own raise)", {kClock, kXterm, kBoxFrame}, kBoxFrame, false},
        {"the clock itself restacked", {kXterm, kClock}, kClock, false},
        {"a window no longer on the root", {kClock, kXterm}, 0x999, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepAbove::covers(c.stack, {kClock, kBoxFrame}, c.changed), c.raise) << c.what;
    EXPECT_FALSE(KeepAbove::covers({kClock, kXterm}, {}, kXterm)) << "nothing kept";
}

}  // namespace
}  // namespace tw::qt
