// Finding the tray hosts: the StatusNotifierWatcher on the session bus, the XEmbed tray
// manager's selection on the X server.
#include "platform/qt/trayhost.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <cstdlib>
#include <string>

namespace tw::qt {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int kWatcherTimeoutMs = 2000;

xcb_atom_t internAtom(xcb_connection_t* c, const std::string& name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// _NET_SYSTEM_TRAY_S<n> of the screen whose root window is `root`.
xcb_atom_t traySelection(xcb_connection_t* c, xcb_window_t root) {
    int screen = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0;
         xcb_screen_next(&it), ++screen)
        if (it.data->root == root) return internAtom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
    return XCB_NONE;
}

}  // namespace

bool statusNotifierHostRegistered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    if (!bus.interface()->isServiceRegistered(kWatcherService)) return false;
    // The property read straight, without introspecting the watcher first; a watcher that does
    // not answer within the time counts as none.
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, kWatcherTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}

bool xembedTrayRunning(xcb_connection_t* c, xcb_window_t root) {
    if (c == nullptr) return false;
    const xcb_atom_t selection = traySelection(c, root);
    if (selection == XCB_NONE) return false;
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = r != nullptr && r->owner != XCB_NONE;
    std::free(r);
    return owned;
}

TrayHostWatch::TrayHostWatch(xcb_connection_t* c, xcb_window_t root, std::function<void()> onStarted) : c_(c) {
    started_.setSingleShot(true);
    started_.setInterval(0);
    QObject::connect(&started_, &QTimer::timeout, &started_, std::move(onStarted));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* names =
            new QDBusServiceWatcher(kWatcherService, bus, QDBusServiceWatcher::WatchForRegistration, &serviceWatch_);
        QObject::connect(names, &QDBusServiceWatcher::serviceRegistered, &started_, qOverload<>(&QTimer::start));
        // A host registers with the watcher after the watcher's name appeared.
        bus.connect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostRegistered"),
                    &started_, SLOT(start()));
    }
    if (c_ != nullptr) {
        manager_ = internAtom(c_, "MANAGER");
        selection_ = traySelection(c_, root);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

TrayHostWatch::~TrayHostWatch() {
    if (c_ != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.disconnect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostRegistered"),
                       &started_, SLOT(start()));
}

bool TrayHostWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || manager_ == XCB_NONE) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
    // A tray manager that took the selection: data[1] names it.
    if (m->type == manager_ && m->format == 32 && m->data.data32[1] == selection_) started_.start();
    return false;  // Qt's tray handling needs it too
}

}  // namespace tw::qt
