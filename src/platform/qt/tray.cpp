// The tray icon: Shell_NotifyIconA on a QSystemTrayIcon (StatusNotifierItem where a watcher
// runs, XEmbed otherwise), the window's icon, and the icon's presses reported as the window's
// mouse-move event with X the mouse message number. Qt itself docks the icon again when an
// XEmbed tray manager appears later or restarts.
#include "platform/qt/tray.h"

#include "platform/qt/window.h"
#include "platform/qt/icon.h"
#include "platform/qt/platform.h"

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
    const HICON h = nextIcon_++;
    icons_[h] = icon;
    return h;
}

// ---- Shell_NotifyIconA ----

int32_t QtPlatform::Shell_NotifyIconA(uint32_t message, const NotifyIconData& nid) {
    if (message == kNIM_ADD) {
        if (tray_) return 0;  // one icon of this window and id already
        Tray t;
        t.nid = nid;
        t.icon = std::make_unique<QSystemTrayIcon>();
        if ((nid.uFlags() & kNIF_ICON) != 0)
            if (const auto it = icons_.find(nid.hIcon()); it != icons_.end()) t.icon->setIcon(it->second);
        if ((nid.uFlags() & kNIF_TIP) != 0) t.icon->setToolTip(QString::fromStdString(nid.tip()));
        // No context menu of Qt's own: the right press reaches the clock, which opens its menu.
        const bool reports = (nid.uFlags() & kNIF_MESSAGE) != 0 && nid.uCallbackMessage() == kWM_MOUSEMOVE;
        if (reports)
            QObject::connect(
                t.icon.get(), &QSystemTrayIcon::activated, t.icon.get(),
                [this](QSystemTrayIcon::ActivationReason reason) {
                    const uint32_t m = mouseMessage(reason);
                    if (m == 0) return;
                    deliver([m](FormEvents& e) { e.Form_MouseMove(0, 0, static_cast<float>(m), 0); });
                },
                Qt::QueuedConnection);  // once the icon's own press handling is done
        t.icon->show();
        tray_ = std::move(t);
        return QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0;
    }
    if (message == kNIM_DELETE) {
        if (!tray_ || tray_->nid.hWnd() != nid.hWnd() || tray_->nid.uID() != nid.uID()) return 0;
        tray_->icon->hide();
        tray_.reset();
        if (x11_) x11_->flush();
        return 1;
    }
    return 0;
}

}  // namespace tw::qt
