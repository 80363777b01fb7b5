// The clear window over the screen while a menu is open where the clock bypasses the window
// manager: it covers the whole screen, shows nothing, and a press on it outside the menu closes
// the menu, choosing nothing; the menu opened after it stays open until then.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "platform/qt/x11/menushield.h"

namespace tw::qt {
namespace {

template <class Condition>
bool settle(Condition done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void press(QWidget& w, QPoint global) {
    const QPointF local = w.mapFromGlobal(global);
    QMouseEvent down(QEvent::MouseButtonPress, local, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w.windowHandle(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, local, local, QPointF(global), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(w.windowHandle(), &up);
}

TEST(MenuShield, CoversTheScreenAndAPressOnItOutsideTheMenuClosesItChoosingNothing) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    MenuShield shield(screen);
    ASSERT_TRUE(settle([&] { return shield.isVisible() && shield.windowHandle() != nullptr; }));
    EXPECT_EQ(shield.geometry(), screen);
    EXPECT_TRUE(shield.testAttribute(Qt::WA_TranslucentBackground)) << "it would paint over the screen";
    EXPECT_TRUE(shield.windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
        << "the window manager would frame it and give it the keyboard";

    QMenu menu;
    bool chosen = false;
    QObject::connect(menu.addAction(QStringLiteral("Second Hand")), &QAction::triggered, [&] { chosen = true; });
    menu.popup(screen.topLeft() + QPoint(100, 100));
    ASSERT_TRUE(settle([&] { return menu.isVisible(); }));
    EXPECT_TRUE(menu.isVisible()) << "the shield, opened first, closed the menu";

    const QPoint elsewhere = screen.bottomRight() - QPoint(20, 20);
    ASSERT_FALSE(menu.geometry().contains(elsewhere));
    press(shield, elsewhere);
    EXPECT_TRUE(settle([&] { return !menu.isVisible(); })) << "a press on the shield left the menu open";
    EXPECT_FALSE(chosen);
}

}  // namespace
}  // namespace tw::qt
