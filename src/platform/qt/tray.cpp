// The tray icon of the clock window, of either kind, and the icon that waits for a host.
#include "platform/qt/tray.h"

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

TrayKind trayKindFor(bool statusNotifierHost, bool xembedTray) {
    if (statusNotifierHost) return TrayKind::StatusNotifier;
    return xembedTray ? TrayKind::XEmbed : TrayKind::None;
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
        if (icon_ || pending_) return 0;  // one icon of this window and id already
        const TrayKind kind = trayKindFor(hosts_->statusNotifierHost(), hosts_->xembedTray());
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
        if (!icon_ || !sameIcon(nid_, nid)) return 0;
        if (kind_ == TrayKind::StatusNotifier) hosts_->keepItemRegistered(nullptr);
        icon_->hide();
        icon_.reset();
        menu_.reset();
        kind_ = TrayKind::None;
        hosts_->flush();  // the icon leaves the tray before anything else happens
        return 1;
    }
    return 0;
}

void Tray::hostStarted() {
    if (!pending_) return;
    const TrayKind kind = trayKindFor(hosts_->statusNotifierHost(), hosts_->xembedTray());
    if (kind == TrayKind::None) return;
    const Pending p = std::move(*pending_);
    pending_.reset();
    hosts_->stopWatching();
    make(p.nid, p.icon, kind);
}

void Tray::make(const NotifyIconData& nid, const QIcon& icon, TrayKind kind) {
    nid_ = nid;
    kind_ = kind;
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

void Tray::syncMenu() {
    if (menu_) menu_->update();
}

}  // namespace tw::qt
