// The tray icon's activations as the mouse messages the clock's tray callback reads.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/qt/tray.h"

namespace tw::qt::test {
namespace {

TEST(TrayPress, EachActivationStandsForItsMouseMessage) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        uint32_t message;
    } cases[] = {
        {QSystemTrayIcon::Trigger, kWM_LBUTTONDOWN},        // a left press: the clock shows or hides
        {QSystemTrayIcon::Context, kWM_RBUTTONDOWN},        // a right press: the clock's menu
        {QSystemTrayIcon::DoubleClick, kWM_LBUTTONDBLCLK},  // the second press of a double click
        {QSystemTrayIcon::MiddleClick, kWM_MBUTTONDOWN},   {QSystemTrayIcon::Unknown, 0},  // nothing to report
    };
    for (const Case& c : cases) EXPECT_EQ(mouseMessage(c.reason), c.message) << c.reason;
}

TEST(TrayPress, TheMessagesAreTheNumbersTheTrayCallbackCompares) {
    // The callback reads the message as the X of a mouse move: 513 and 516 are the presses it acts on.
    EXPECT_EQ(mouseMessage(QSystemTrayIcon::Trigger), 513u);
    EXPECT_EQ(mouseMessage(QSystemTrayIcon::DoubleClick), 515u);
    EXPECT_EQ(mouseMessage(QSystemTrayIcon::Context), 516u);
}

}  // namespace
}  // namespace tw::qt::test
