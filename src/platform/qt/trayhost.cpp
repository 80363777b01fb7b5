// Finding the StatusNotifierWatcher on the session bus, and watching for one.
#include "platform/qt/trayhost.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tw::qt {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int kWatcherTimeoutMs = 2000;
// How long the watcher's word of items gone may go on before the list is read: a watcher that
// drops several items at once (all of a client that left) tells of each.
constexpr int kSettleMs = 300;
const QString kItemUnregistered = QStringLiteral("StatusNotifierItemUnregistered");
const QString kHostRegistered = QStringLiteral("StatusNotifierHostRegistered");

// Reads the watcher's list, and calls `forgotten` if it holds no item of this process. Once
// called, it is called again only after a list has held ours since: a watcher whose list never
// shows our item (one that names items in a form of its own) does not have it made anew at each
// word of an item gone, its own going included. A watcher that does not answer in time is asked
// again once `settle` has run out anew.
void checkListed(QTimer* settle, const std::function<void()>& forgotten, const std::shared_ptr<bool>& armed) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("RegisteredStatusNotifierItems");
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(get, kWatcherTimeoutMs), settle);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, settle,
                     [settle, forgotten, armed](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *call;
                         if (reply.isError()) {
                             // No watcher: Qt registers with the next one itself. One busy for
                             // longer than the wait (with a desktop that restarts) may just have
                             // dropped the item: its list is read again.
                             const QDBusError::ErrorType error = reply.error().type();
                             if (error == QDBusError::NoReply || error == QDBusError::Timeout) settle->start();
                             return;
                         }
                         QDBusConnectionInterface* daemon = QDBusConnection::sessionBus().interface();
                         if (daemon == nullptr) return;
                         const auto pidOf = [daemon](const QString& service) -> quint64 {
                             const QDBusReply<uint> pid = daemon->servicePid(service);
                             return pid.isValid() ? pid.value() : 0;
                         };
                         if (itemListed(reply.value().variant().toStringList(), pidOf,
                                        static_cast<quint64>(QCoreApplication::applicationPid()))) {
                             *armed = true;
                         } else if (*armed) {
                             *armed = false;
                             forgotten();
                         }
                     });
}

}  // namespace

bool itemListed(const QStringList& registered, const std::function<quint64(const QString&)>& pidOf, quint64 pid) {
    for (const QString& entry : registered) {
        // The bus name up to what a watcher puts between it and the path ("/", or "@").
        const auto end = std::find_if(entry.begin(), entry.end(), [](QChar c) {
            return !(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('_') ||
                     c == QLatin1Char('-'));
        });
        const QString service = entry.left(static_cast<qsizetype>(end - entry.begin()));
        if (!service.isEmpty() && pidOf(service) == pid) return true;
    }
    return false;
}

// The settling timer, started by the watcher's signals; the list is read when it runs out.
class BusTrayHosts::Keeper {
public:
    explicit Keeper(std::function<void()> forgotten) : timer_(new QTimer) {
        timer_->setSingleShot(true);
        timer_->setInterval(kSettleMs);
        QObject::connect(
            timer_, &QTimer::timeout, timer_,
            [t = timer_, f = std::move(forgotten), armed = std::make_shared<bool>(true)] { checkListed(t, f, armed); });
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        for (const QString& signal : {kItemUnregistered, kHostRegistered})
            bus.connect(kWatcherService, kWatcherPath, kWatcherService, signal, timer_, SLOT(start()));
    }
    ~Keeper() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            for (const QString& signal : {kItemUnregistered, kHostRegistered})
                bus.disconnect(kWatcherService, kWatcherPath, kWatcherService, signal, timer_, SLOT(start()));
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        // A reading under way tells no one any more.
        for (QDBusPendingCallWatcher* reading : timer_->findChildren<QDBusPendingCallWatcher*>())
            QObject::disconnect(reading, nullptr, nullptr, nullptr);
        timer_->deleteLater();
    }
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

private:
    QTimer* timer_;
};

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

bool shellOwnsWatcher() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    const QDBusReply<QString> watcher = bus.interface()->serviceOwner(kWatcherService);
    const QDBusReply<QString> shell = bus.interface()->serviceOwner(QStringLiteral("org.gnome.Shell"));
    return watcher.isValid() && shell.isValid() && !watcher.value().isEmpty() && watcher.value() == shell.value();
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

void BusTrayHosts::keepItemRegistered(std::function<void()> forgotten) {
    keeper_.reset();
    if (forgotten) keeper_ = std::make_unique<Keeper>(std::move(forgotten));
}

void BusTrayHosts::tell() {
    if (watch_) watch_->tell();
}

}  // namespace tw::qt
