// The tray icon of the clock window, of either kind, and the icon that waits for a host.
#include "platform/qt/tray.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>

#include "platform/qt/traymenu.h"

namespace tw::qt {

namespace {

constexpr uint32_t kNIF_MESSAGE = 1, kNIF_ICON = 2, kNIF_TIP = 4;

}  // namespace

uint32_t mouseMessage(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger: return kWM_LBUTTONDOWN;
        case QSystemTrayIcon::Context: return kWM_RBUTTONDOWN;
        case QSystemTrayIcon::DoubleClick: return kWM_LBUTTONDBLCLK;
        case QSystemTrayIcon::MiddleClick: return kWM_MBUTTONDOWN;
        default: return 0;
    }
}

// GNOME Shell's host opens the menu of every item that has one on a single left press and asks
// the item to activate only on a double click; its XEmbed tray hands each press to the icon.
TrayKind trayKindFor(bool statusNotifierHost, bool xembedTray, bool shellWatcher) {
    if (statusNotifierHost && shellWatcher && xembedTray) return TrayKind::OwnXEmbed;
    if (statusNotifierHost) return TrayKind::StatusNotifier;
    return xembedTray ? TrayKind::XEmbed : TrayKind::None;
}

uint32_t IconPresses::press(uint8_t button, uint32_t time) {
    constexpr uint8_t kLeft = 1, kMiddle = 2, kRight = 3;
    if (button != kLeft) {
        lastLeft_.reset();
        if (button == kRight) return kWM_RBUTTONDOWN;
        return button == kMiddle ? kWM_MBUTTONDOWN : 0;
    }
    // The server's clock wraps after 49 days: the difference counts across it.
    if (lastLeft_ && static_cast<uint32_t>(time - *lastLeft_) <= doubleClickMs_) {
        lastLeft_.reset();
        return kWM_LBUTTONDBLCLK;
    }
    lastLeft_ = time;
    return kWM_LBUTTONDOWN;
}

QPoint menuBesideIcon(const QRect& icon, QSize menu, const QRect& area) {
    const int below = std::max(icon.bottom() + 1, area.top());
    const int above = std::min(icon.top(), area.bottom() + 1) - menu.height();
    const int y = below + menu.height() <= area.bottom() + 1 || above < area.top() ? below : above;
    const int x = std::max(area.left(), std::min(icon.left(), area.right() + 1 - menu.width()));
    return {x, y};
}

Tray::Tray(std::unique_ptr<TrayHosts> hosts, Clock clock) : hosts_(std::move(hosts)), clock_(std::move(clock)) {}

Tray::~Tray() {
    if (pending_) hosts_->stopWatching();
}

bool Tray::sameIcon(const NotifyIconData& a, const NotifyIconData& b) {
    return a.hWnd() == b.hWnd() && a.uID() == b.uID();
}

int32_t Tray::notify(uint32_t message, const NotifyIconData& nid, const QIcon& icon) {
    if (message == kNIM_ADD) {
        if (icon_ || docked_ || pending_) return 0;  // one icon of this window and id already
        const TrayKind kind = kindNow();
        if (kind == TrayKind::None) {
            pending_ = Pending{nid, icon};
            hosts_->watch([this] { hostStarted(); });
            return 0;
        }
        make(nid, icon, kind);
        return 1;
    }
    if (message == kNIM_DELETE) {
        if (pending_ && sameIcon(pending_->nid, nid)) {
            pending_.reset();
            hosts_->stopWatching();
            return 1;
        }
        if ((!icon_ && !docked_) || !sameIcon(nid_, nid)) return 0;
        if (kind_ == TrayKind::StatusNotifier) hosts_->keepItemRegistered(nullptr);
        if (icon_) icon_->hide();
        icon_.reset();
        docked_.reset();
        presses_.reset();
        menu_.reset();
        kind_ = TrayKind::None;
        hosts_->flush();  // the icon leaves the tray before anything else happens
        return 1;
    }
    return 0;
}

void Tray::hostStarted() {
    if (!pending_) return;
    const TrayKind kind = kindNow();
    if (kind == TrayKind::None) return;
    const Pending p = std::move(*pending_);
    pending_.reset();
    hosts_->stopWatching();
    make(p.nid, p.icon, kind);
}

TrayKind Tray::kindNow() {
    const bool statusNotifier = hosts_->statusNotifierHost(), xembed = hosts_->xembedTray();
    return trayKindFor(statusNotifier, xembed, statusNotifier && xembed && hosts_->shellWatcher());
}

void Tray::make(const NotifyIconData& nid, const QIcon& icon, TrayKind kind) {
    nid_ = nid;
    kind_ = kind;
    if (kind == TrayKind::OwnXEmbed) {
        const bool reports = (nid.uFlags() & kNIF_MESSAGE) != 0 && nid.uCallbackMessage() == kWM_MOUSEMOVE;
        const QString tip = (nid.uFlags() & kNIF_TIP) != 0 ? QString::fromStdString(nid.tip()) : QString();
        presses_ = std::make_unique<IconPresses>(
            static_cast<uint32_t>(std::max(0, QGuiApplication::styleHints()->mouseDoubleClickInterval())));
        docked_ =
            hosts_->dock((nid.uFlags() & kNIF_ICON) != 0 ? icon : QIcon(), tip, [this, reports](const IconPress& p) {
                if (reports) pressed(p);
            });
        if (docked_) return;
        kind_ = kind = TrayKind::StatusNotifier;  // the tray went in the meantime: Qt's icon, as everywhere
    }
    icon_ = std::make_unique<QSystemTrayIcon>();
    if ((nid.uFlags() & kNIF_ICON) != 0 && !icon.isNull()) icon_->setIcon(icon);
    if ((nid.uFlags() & kNIF_TIP) != 0) icon_->setToolTip(QString::fromStdString(nid.tip()));
    const bool reports = (nid.uFlags() & kNIF_MESSAGE) != 0 && nid.uCallbackMessage() == kWM_MOUSEMOVE;
    if (reports) {
        QObject::connect(
            icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (const uint32_t m = mouseMessage(reason); m != 0) clock_.pressed(m);
            },
            Qt::QueuedConnection);  // once the icon's own press handling is done
        // An XEmbed icon has no menu of Qt's own: its right press reaches the clock, which opens
        // its menu. A StatusNotifierItem host draws the menu itself from the one exported with
        // the icon and never reports the right press; that menu is the clock's own tree.
        if (kind == TrayKind::StatusNotifier) {
            menu_ = std::make_unique<TrayMenu>(clock_.menu, clock_.chosen);
            icon_->setContextMenu(menu_->menu());
        }
    }
    icon_->show();
    if (kind == TrayKind::StatusNotifier) hosts_->keepItemRegistered([this] { forgotten(); });
}

// The item goes from the bus and comes anew, which a watcher lists as any new item.
void Tray::forgotten() {
    if (!icon_ || kind_ != TrayKind::StatusNotifier) return;
    icon_->hide();
    icon_->show();
}

// Reached from the event loop, not from inside the X event's handling: the clock's menu runs a
// loop of its own.
void Tray::pressed(const IconPress& p) {
    if (!presses_) return;
    const uint32_t m = presses_->press(p.button, p.time);
    if (m == 0) return;
    if (m == kWM_RBUTTONDOWN) menuBeside_ = p.icon;
    clock_.pressed(m);
    menuBeside_.reset();
}

std::optional<QPoint> Tray::menuPlace(QSize size) const {
    if (!menuBeside_) return std::nullopt;
    const QScreen* screen = QGuiApplication::screenAt(menuBeside_->center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return menuBesideIcon(*menuBeside_, size, screen != nullptr ? screen->availableGeometry() : QRect(*menuBeside_));
}

void Tray::syncMenu() {
    if (menu_) menu_->update();
}

}  // namespace tw::qt
