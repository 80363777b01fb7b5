// The corrections of the Xwayland path.
#include "platform/qt/wayland/xwayland.h"

namespace tw::qt::xwayland {

QRect staleArea(const QRect& window, const std::optional<TickWatch>& zone) {
    QRect area = window;
    if (zone) area |= QRect(QPoint(zone->left, zone->top), QPoint(zone->right, zone->bottom));
    return area;
}

Pointer corrected(Pointer p, bool over, const QRect& area) {
    if (!over && area.contains(p.x, p.y)) p.x = area.left() - 1;
    return p;
}

Hide hideFor(bool over) { return over ? Hide::SeeThrough : Hide::Unmap; }

bool unmapAfterTick(bool seeThrough, bool over) { return seeThrough && !over; }

bool bypassesManager(std::string_view managerName) { return managerName == "Weston WM"; }

MenuShield::MenuShield(const QRect& area)
    // A tool tip's type: shown while a menu is open, it leaves the menu open (Qt closes the menus
    // when an ordinary window shows), and like the menu it bypasses the window manager.
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("shield"));
    setGeometry(area);
    show();
}

void MenuShield::paintEvent(QPaintEvent* /*event*/) {}  // clear: the translucent background alone

}  // namespace tw::qt::xwayland
