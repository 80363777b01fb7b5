// Finding the StatusNotifierWatcher on the session bus, and watching for one.
#include "platform/qt/trayhost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

namespace tw::qt {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int kWatcherTimeoutMs = 2000;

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

// The single-shot timer that tells of a host, and the bus's watches that start it. It may be
// stopped from inside its own call: it goes once the event loop is back.
class BusTrayHosts::Watch {
public:
    explicit Watch(std::function<void()> started) : timer_(new QTimer) {
        timer_->setSingleShot(true);
        timer_->setInterval(0);
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(started));
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        auto* names = new QDBusServiceWatcher(kWatcherService, bus, QDBusServiceWatcher::WatchForRegistration, timer_);
        QObject::connect(names, &QDBusServiceWatcher::serviceRegistered, timer_, qOverload<>(&QTimer::start));
        // A host registers with the watcher after the watcher's name appeared.
        bus.connect(kWatcherService, kWatcherPath, kWatcherService, QStringLiteral("StatusNotifierHostRegistered"),
                    timer_, SLOT(start()));
    }
    ~Watch() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            bus.disconnect(kWatcherService, kWatcherPath, kWatcherService,
                           QStringLiteral("StatusNotifierHostRegistered"), timer_, SLOT(start()));
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    void tell() { timer_->start(); }

private:
    QTimer* timer_;
};

BusTrayHosts::BusTrayHosts() = default;
BusTrayHosts::~BusTrayHosts() = default;

void BusTrayHosts::watch(std::function<void()> started) { watch_ = std::make_unique<Watch>(std::move(started)); }

void BusTrayHosts::stopWatching() { watch_.reset(); }

void BusTrayHosts::tell() {
    if (watch_) watch_->tell();
}

}  // namespace tw::qt
