// When the pointer counts as over the clock's window and when as gone (x11/crossings.h), from
// the window's events on Qt's connection, handed in here without a display.
#include <gtest/gtest.h>

#include <QByteArray>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include "platform/qt/x11/crossings.h"

namespace tw::qt::test {
namespace {

constexpr xcb_window_t kClock = 0x400001, kOther = 0x400002;
// An X server assigns extension opcodes at run time, which is why Crossings is given a function
// that returns the opcode.
constexpr uint8_t kXInput = 131;

// Hands over an event as Qt's xcb platform does, with that type name and a bare pointer. A false
// result lets Qt go on to handle the event.
bool feed(Crossings& c, const void* event) {
    return c.nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), const_cast<void*>(event), nullptr);
}

xcb_motion_notify_event_t motion(xcb_window_t w) {
    xcb_motion_notify_event_t e{};
    e.response_type = XCB_MOTION_NOTIFY;
    e.event = w;
    return e;
}

// The mode tells a real departure from the crossings that a grab's start and end produce.
xcb_leave_notify_event_t leave(xcb_window_t w, uint8_t mode) {
    xcb_leave_notify_event_t e{};
    e.response_type = XCB_LEAVE_NOTIFY;
    e.event = w;
    e.mode = mode;
    return e;
}

// One object goes through the whole sequence, so each check rests on the state the earlier events
// left. Motion over the window is fed again before each further way of leaving.
TEST(Crossings, OverFromTheWindowsOwnMotionUntilItIsReallyLeft) {
    Crossings c(kClock, [] { return kXInput; });
    xcb_enter_notify_event_t enter{};  // a window mapped under the pointer is entered without motion
    enter.response_type = XCB_ENTER_NOTIFY;
    enter.event = kClock;
    EXPECT_FALSE(feed(c, &enter)) << "Qt handles every event as well";
    EXPECT_FALSE(c.over()) << "an enter alone is no motion over the window";
    const auto other = motion(kOther);
    feed(c, &other);
    EXPECT_FALSE(c.over()) << "motion over another window";
    const auto over = motion(kClock);
    feed(c, &over);
    EXPECT_TRUE(c.over());
    const auto grab = leave(kClock, XCB_NOTIFY_MODE_GRAB);
    feed(c, &grab);
    EXPECT_TRUE(c.over()) << "a grab moves the events, not the pointer";
    const auto otherLeft = leave(kOther, XCB_NOTIFY_MODE_NORMAL);
    feed(c, &otherLeft);
    EXPECT_TRUE(c.over());
    // If the pointer went off during the grab, this is the event that tells it, so unlike the
    // grab's own leave it must count.
    const auto ungrab = leave(kClock, XCB_NOTIFY_MODE_UNGRAB);
    feed(c, &ungrab);
    EXPECT_FALSE(c.over()) << "left at the ungrab";
    feed(c, &over);
    const auto left = leave(kClock, XCB_NOTIFY_MODE_NORMAL);
    feed(c, &left);
    EXPECT_FALSE(c.over());
    feed(c, &over);
    c.unmapped();
    EXPECT_FALSE(c.over()) << "no surface of an unmapped window is under the pointer";
}

// Events of all extensions share the type XCB_GE_GENERIC, and event_type has meaning only within
// one extension. The opcode must therefore match before the rest is read.
TEST(Crossings, XInputCrossingsCountOnlyWithXInputsOpcode) {
    uint8_t opcode = 0;
    Crossings c(kClock, [&opcode] { return opcode; });
    xcb_input_motion_event_t m{};
    m.response_type = XCB_GE_GENERIC;
    m.extension = kXInput;
    m.event_type = XCB_INPUT_MOTION;
    m.event = kClock;
    feed(c, &m);
    EXPECT_FALSE(c.over()) << "no XInput on the connection yet";
    opcode = kXInput;  // asked at each event: known once the tick watches input
    // The very same event now counts; nothing but the answer of the opcode function has changed.
    feed(c, &m);
    EXPECT_TRUE(c.over());
    xcb_input_leave_event_t l{};
    l.response_type = XCB_GE_GENERIC;
    // Everything else matches a real leave of the clock's window, so the opcode, 132 instead of
    // 131, is the sole reason to ignore it.
    l.extension = static_cast<uint8_t>(kXInput + 1);
    l.event_type = XCB_INPUT_LEAVE;
    l.event = kClock;
    l.mode = XCB_NOTIFY_MODE_NORMAL;
    feed(c, &l);
    EXPECT_TRUE(c.over()) << "another extension's event";
    l.extension = kXInput;
    feed(c, &l);
    EXPECT_FALSE(c.over());
}

}  // namespace
}  // namespace tw::qt::test
