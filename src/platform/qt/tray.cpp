// The tray icon: Shell_NotifyIconA on a QSystemTrayIcon (StatusNotifierItem where a watcher
// with a host runs, XEmbed otherwise), the window's icon, and the icon's presses reported as the
// window's mouse-move event with X the mouse message number; on a StatusNotifierItem host, the
// clock's menu exported with the icon. Qt itself docks the icon again when an XEmbed tray
// manager restarts and registers it again with a restarted watcher; where no host runs at the
// start, the icon is made once one starts (trayhost.h).
#include "platform/qt/tray.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/qt/icon.h"
#include "platform/qt/platform.h"
#include "platform/qt/trayhost.h"
#include "platform/qt/traymenu.h"
#include "platform/qt/window.h"
#include "platform/qt/x11/x11.h"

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

// ---- icons ----

HICON QtPlatform::LoadFormIcon(int id) {
    const QIcon icon = loadIconResource(id);
    if (icon.isNull()) return 0;
    if (form_) form_->setWindowIcon(icon);
    QGuiApplication::setWindowIcon(icon);  // the boxes and the dialog carry the clock's icon too
    const HICON h = nextIcon_++;
    icons_[h] = icon;
    return h;
}

// ---- Shell_NotifyIconA ----

int32_t QtPlatform::Shell_NotifyIconA(uint32_t message, const NotifyIconData& nid) {
    if (message == kNIM_ADD) {
        if (tray_ || pendingTray_) return 0;  // one icon of this window and id already
        const bool sni = statusNotifierHostRegistered();
        if (!sni && !(x11_ && xembedTrayRunning(x11_->connection(), x11_->root()))) {
            // No tray host yet: the icon is made when one starts, of whichever kind.
            pendingTray_ = nid;
            trayHostWatch_ = std::make_unique<TrayHostWatch>(
                x11_ ? x11_->connection() : nullptr, x11_ ? x11_->root() : XCB_NONE, [this] { addPendingTray(); });
            return 0;
        }
        addTray(nid, sni);
        return 1;
    }
    if (message == kNIM_DELETE) {
        if (pendingTray_ && pendingTray_->hWnd() == nid.hWnd() && pendingTray_->uID() == nid.uID()) {
            pendingTray_.reset();
            trayHostWatch_.reset();
            return 1;
        }
        if (!tray_ || tray_->nid.hWnd() != nid.hWnd() || tray_->nid.uID() != nid.uID()) return 0;
        tray_->icon->hide();
        tray_.reset();
        if (x11_) x11_->flush();
        return 1;
    }
    return 0;
}

void QtPlatform::addPendingTray() {
    if (!pendingTray_) return;
    const bool sni = statusNotifierHostRegistered();
    if (!sni && !(x11_ && xembedTrayRunning(x11_->connection(), x11_->root()))) return;
    addTray(*pendingTray_, sni);
    pendingTray_.reset();
    // Not inside the watch's own signal.
    QTimer::singleShot(0, form_.get(), [this] {
        if (!pendingTray_) trayHostWatch_.reset();
    });
}

void QtPlatform::addTray(const NotifyIconData& nid, bool statusNotifier) {
    Tray t;
    t.nid = nid;
    t.icon = std::make_unique<QSystemTrayIcon>();
    if ((nid.uFlags() & kNIF_ICON) != 0)
        if (const auto it = icons_.find(nid.hIcon()); it != icons_.end()) t.icon->setIcon(it->second);
    if ((nid.uFlags() & kNIF_TIP) != 0) t.icon->setToolTip(QString::fromStdString(nid.tip()));
    const bool reports = (nid.uFlags() & kNIF_MESSAGE) != 0 && nid.uCallbackMessage() == kWM_MOUSEMOVE;
    if (reports) {
        QObject::connect(
            t.icon.get(), &QSystemTrayIcon::activated, t.icon.get(),
            [this](QSystemTrayIcon::ActivationReason reason) {
                const uint32_t m = mouseMessage(reason);
                if (m == 0) return;
                deliver([m](FormEvents& e) { e.Form_MouseMove(0, 0, static_cast<float>(m), 0); });
            },
            Qt::QueuedConnection);  // once the icon's own press handling is done
        // An XEmbed icon has no menu of Qt's own: its right press reaches the clock, which opens
        // its menu. A StatusNotifierItem host draws the menu itself from the one exported with
        // the icon and never reports the right press; that menu is the clock's own tree.
        if (statusNotifier) {
            t.menu = std::make_unique<TrayMenu>(
                [this]() -> const MenuItem* { return events_ ? &events_->TrayMenu() : nullptr; },
                [this](const std::string& name) { deliver([&name](FormEvents& e) { e.TrayMenu_Click(name); }); });
            t.icon->setContextMenu(t.menu->menu());
        }
    }
    t.icon->show();
    tray_ = std::move(t);
}

void QtPlatform::syncTrayMenu() {
    if (tray_ && tray_->menu) tray_->menu->update();
}

}  // namespace tw::qt
