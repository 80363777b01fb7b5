// The clock's view of the pointer under Xwayland, from the events of its window on a clock the
// test steps: over the window from its motion there until it leaves, or until the motion has
// stopped for a while (GNOME's mutter leaves Xwayland's window without a leave event); and the
// shield that takes the clicks outside an open menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QRect>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include "platform/qt/clocksession.h"
#include "platform/qt/wayland/xwayland.h"
#include "platform/qt/x11/crossings.h"
#include "qt/stepped_clock.h"

namespace tw::qt {
namespace {

constexpr xcb_window_t kClock = 0x400006, kOther = 0x600001;
constexpr uint8_t kXInput = 131;

class CrossingsTest : public ::testing::Test {
protected:
    test::SteppedClock clock;
    Crossings pointer{kClock, [] { return kXInput; }, clock};

    void deliver(const void* event) {
        qintptr result = 0;
        pointer.nativeEventFilter("xcb_generic_event_t", const_cast<void*>(event), &result);
    }
    void coreMotion(xcb_window_t window) {
        xcb_motion_notify_event_t e{};
        e.response_type = XCB_MOTION_NOTIFY;
        e.event = window;
        deliver(&e);
    }
    void xiMotion(xcb_window_t window) {
        xcb_input_motion_event_t e{};
        e.response_type = XCB_GE_GENERIC;
        e.extension = kXInput;
        e.event_type = XCB_INPUT_MOTION;
        e.event = window;
        deliver(&e);
    }
    void coreLeave(uint8_t mode) {
        xcb_leave_notify_event_t e{};
        e.response_type = XCB_LEAVE_NOTIFY;
        e.event = kClock;
        e.mode = mode;
        deliver(&e);
    }
};

TEST_F(CrossingsTest, OverFromItsMotionUntilTheMotionStopsForAWhile) {
    EXPECT_FALSE(pointer.over()) << "no motion seen yet";
    coreMotion(kOther);
    EXPECT_FALSE(pointer.over()) << "motion over another window";
    coreMotion(kClock);
    EXPECT_TRUE(pointer.over());
    clock.advance(Crossings::kQuiet - 1);
    EXPECT_TRUE(pointer.over());
    xiMotion(kClock);  // the pointer goes on moving over it: each motion counts anew
    clock.advance(Crossings::kQuiet - 1);
    EXPECT_TRUE(pointer.over());
    clock.advance(1);
    EXPECT_FALSE(pointer.over()) << "no motion for kQuiet: the pointer went where Xwayland cannot see";
    clock.advance(10000);
    EXPECT_FALSE(pointer.over());
    coreMotion(kClock);
    EXPECT_TRUE(pointer.over()) << "back over the window";
}

TEST_F(CrossingsTest, ALeaveEndsItAtOnceAGrabsDoesNot) {
    coreMotion(kClock);
    coreLeave(XCB_NOTIFY_MODE_GRAB);
    EXPECT_TRUE(pointer.over()) << "a grab moves the events, not the pointer";
    coreLeave(XCB_NOTIFY_MODE_NORMAL);
    EXPECT_FALSE(pointer.over());
    xiMotion(kClock);
    pointer.unmapped();
    EXPECT_FALSE(pointer.over());
}

TEST(XwaylandCorrection, AStalePlaceInsideTheWindowGoesJustLeftOfIt) {
    const QRect window(300, 200, 88, 88);
    struct Case {
        int x, y;
        bool over;
        int wantX;
    } cases[] = {
        {340, 240, false, 299},  // stale, inside: moved out
        {340, 240, true, 340},   // really over it
        {100, 240, false, 100},  // outside: as it is
        {387, 287, false, 299},  // the last pixel inside
    };
    for (const Case& c : cases) {
        Pointer p;
        p.x = c.x;
        p.y = c.y;
        EXPECT_EQ(xwayland::corrected(p, c.over, window).x, c.wantX) << c.x << "," << c.y << " over " << c.over;
    }
}

// Only weston's window manager is bypassed: under the others the managed window is round and
// at its place already, and bypassing them would lose what they keep (above, the focus for menus).
TEST(XwaylandCorrection, OnlyWestonsWindowManagerIsBypassed) {
    const struct {
        const char* name;
        bool bypassed;
    } cases[] = {
        {"Weston WM", true}, {"GNOME Shell", false}, {"Mutter", false}, {"KWin", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(xwayland::bypassesManager(c.name), c.bypassed) << '"' << c.name << '"';
}

// The shield over the screen while a menu is open: clear, over the whole area, no focus taken,
// shown just before the menu (below it) and leaving it open, and a press on it closes the menu.
TEST(MenuShield, LeavesTheMenuOpenUntilAPressOnIt) {
    const QRect screen(0, 0, 1024, 768);
    xwayland::MenuShield shield(screen);
    EXPECT_TRUE(shield.isVisible());
    EXPECT_EQ(shield.geometry(), screen);
    EXPECT_TRUE(shield.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(shield.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(shield.windowFlags() & Qt::X11BypassWindowManagerHint);
    QMenu menu;
    menu.addAction(QStringLiteral("Second Hand"));
    menu.popup(QPoint(300, 200));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), &menu) << "the shield closed the menu";
    EXPECT_TRUE(menu.isVisible());

    const QPointF at(40, 700);  // the empty desktop, far from the menu
    QMouseEvent press(QEvent::MouseButtonPress, at, shield.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(shield.windowHandle(), &press);  // as the platform delivers it
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(menu.isVisible());
}

}  // namespace
}  // namespace tw::qt

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
