// The tray icon as a StatusNotifierItem host sees it over D-Bus: what the exported menu holds,
// the properties an update sends, the item's presses and choices, and its registering again with
// a watcher that restarts. The watcher is the test's own (on a thread of its own, as the item
// asks it in blocking calls); the item is the program's, made by the tray on Qt's xcb platform.
// Runs under an Xvfb and a session bus of its own (with_session.sh).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QPixmap>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/clock.h"
#include "platform/platform.h"
#include "platform/qt/tray.h"
#include "platform/qt/trayhost.h"
#include "platform/qt/x11/x11.h"

namespace tw::qt::test {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// A StatusNotifierWatcher with a host registered: it keeps the items that register.
class FakeWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const {
        std::lock_guard<std::mutex> lock(mutex_);
        ++reads_;
        return garbled_ ? QStringList{"?"} : items_;
    }
    int registrations() const { return registrations_; }
    int reads() const { return reads_; }
    // What a watcher does that forgets every item of a client that left: they leave its list.
    void forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.clear();
    }
    // A watcher that names its items in a form of its own: its list never shows ours.
    void garble(bool on) { garbled_ = on; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!items_.contains(service)) items_ << service;
        ++registrations_;
    }
    void RegisterStatusNotifierHost(const QString& /*service*/) {}

private:
    mutable std::mutex mutex_;
    QStringList items_;
    std::atomic<int> registrations_{0};
    mutable std::atomic<int> reads_{0};
    std::atomic<bool> garbled_{false};
};

// The signals of the exported menu, as a host receives them.
class MenuSignals final : public QObject {
    Q_OBJECT

public:
    std::vector<QDBusMessage> updates, layouts;

public slots:
    void itemsPropertiesUpdated(const QDBusMessage& m) { updates.push_back(m); }
    void layoutUpdated(const QDBusMessage& m) { layouts.push_back(m); }
};

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// One item of a menu layout: (ia{sv}av).
struct Node {
    int id = 0;
    QVariantMap props;
    std::vector<Node> children;
};

Node readNode(const QDBusArgument& arg) {
    Node n;
    arg.beginStructure();
    arg >> n.id >> n.props;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        n.children.push_back(readNode(qvariant_cast<QDBusArgument>(child.variant())));
    }
    arg.endArray();
    arg.endStructure();
    return n;
}

// ItemsPropertiesUpdated's first argument, a(ia{sv}): the properties sent, by item.
std::vector<std::pair<int, QVariantMap>> readUpdated(const QDBusMessage& m) {
    std::vector<std::pair<int, QVariantMap>> out;
    const auto arg = qvariant_cast<QDBusArgument>(m.arguments().at(0));
    arg.beginArray();
    while (!arg.atEnd()) {
        std::pair<int, QVariantMap> item;
        arg.beginStructure();
        arg >> item.first >> item.second;
        arg.endStructure();
        out.push_back(item);
    }
    arg.endArray();
    return out;
}

NotifyIconData record() {
    NotifyIconData nid;
    nid.setWord(0, NotifyIconData::kSize);
    nid.setWord(4, 0x1234);
    nid.setWord(8, 1);
    nid.setWord(12, 1 | 2 | 4);  // NIF_MESSAGE | NIF_ICON | NIF_TIP
    nid.setWord(16, kWM_MOUSEMOVE);
    const char tip[] = "VELDRIN";
    std::copy(tip, tip + sizeof tip, nid.bytes.begin() + 24);
    return nid;
}

class TrayOnTheBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "qt_tray_bus_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        watcherBus_ = new QDBusConnection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "watcher"));
        thread_ = new QThread;
        thread_->start();
        watcher_ = new FakeWatcher;
        watcher_->moveToThread(thread_);
        watcherBus_->registerObject("/StatusNotifierWatcher", watcher_,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
        watcherBus_->registerService(kWatcher);
    }

public:
    static QDBusConnection& watcherBus() { return *watcherBus_; }

protected:
    static void TearDownTestSuite() {
        thread_->quit();
        thread_->wait();
    }

    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus";
        ASSERT_TRUE(statusNotifierHostRegistered());
        hostBus_ =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "host"));
        QPixmap image(22, 22);
        image.fill(Qt::darkBlue);
        const int before = watcher_->registrations();
        ASSERT_EQ(tray_.notify(kNIM_ADD, record(), QIcon(image)), 1);
        ASSERT_EQ(tray_.kind(), TrayKind::StatusNotifier);
        ASSERT_TRUE(waitUntil([&] { return watcher_->registrations() > before; })) << "the item never registered";
        item_ = watcher_->items().last();
        const QVariant menu = property(item_, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu");
        menuPath_ = qvariant_cast<QDBusObjectPath>(menu).path();
        ASSERT_FALSE(menuPath_.isEmpty());
        hostBus_->connect(item_, menuPath_, kMenuInterface, "ItemsPropertiesUpdated", &signals_,
                          SLOT(itemsPropertiesUpdated(QDBusMessage)));
        hostBus_->connect(item_, menuPath_, kMenuInterface, "LayoutUpdated", &signals_,
                          SLOT(layoutUpdated(QDBusMessage)));
    }

    void TearDown() override { tray_.notify(kNIM_DELETE, record(), QIcon()); }

    QVariant property(const QString& service, const QString& path, const QString& interface, const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
        get << interface << name;
        const QDBusMessage reply = hostBus_->call(get, QDBus::BlockWithGui, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    }

    QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(item_, path, interface, method);
        m.setArguments(args);
        return hostBus_->call(m, QDBus::BlockWithGui, 3000);
    }

    // The menu's top items as a host reads them.
    std::vector<Node> layout() {
        const QDBusMessage reply = call(menuPath_, kMenuInterface, "GetLayout", {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return {};
        return readNode(qvariant_cast<QDBusArgument>(reply.arguments().at(1))).children;
    }

    static QApplication* app_;
    static QDBusConnection* watcherBus_;
    static QThread* thread_;
    static FakeWatcher* watcher_;

    MenuItem tree_ = buildMenu();
    std::vector<uint32_t> presses_;
    std::vector<std::string> chosen_;
    std::optional<X11> x11_ = X11::fromQt();
    Tray tray_{trayHosts(x11_ ? &*x11_ : nullptr), Tray::Clock{[this]() -> const MenuItem* { return &tree_; },
                                                               [this](uint32_t m) { presses_.push_back(m); },
                                                               [this](const std::string& n) { chosen_.push_back(n); }}};
    std::unique_ptr<QDBusConnection> hostBus_;
    QString item_, menuPath_;
    MenuSignals signals_;
};

QApplication* TrayOnTheBus::app_ = nullptr;
QDBusConnection* TrayOnTheBus::watcherBus_ = nullptr;
QThread* TrayOnTheBus::thread_ = nullptr;
FakeWatcher* TrayOnTheBus::watcher_ = nullptr;

TEST_F(TrayOnTheBus, SecondHandIsACheckItemFromTheStartAndAToggleSendsItAlone) {
    tree_.items[0].checked = false;
    tray_.syncMenu();
    std::vector<Node> items = layout();
    ASSERT_EQ(items.size(), tree_.items.size());
    EXPECT_EQ(items[0].props.value("label").toString(), "Second Hand");
    EXPECT_EQ(items[0].props.value("toggle-type").toString(), "checkmark");
    EXPECT_EQ(items[0].props.value("toggle-state").toInt(), 0);
    EXPECT_FALSE(items[1].props.contains("toggle-type"));  // "Timer Setting ...": no box
    EXPECT_EQ(items[2].props.value("children-display").toString(), "submenu");
    EXPECT_EQ(items[2].children.size(), 10u);
    EXPECT_EQ(items[3].props.value("type").toString(), "separator");
    layout();  // what the item sent before its answer has arrived by now
    signals_.updates.clear();
    signals_.layouts.clear();

    // The host is told of the one item that changed, with its new state.
    tree_.items[0].checked = true;
    tray_.syncMenu();
    ASSERT_TRUE(waitUntil([&] { return !signals_.updates.empty(); }));
    layout();  // and of nothing else
    ASSERT_EQ(signals_.updates.size(), 1u);
    const auto updated = readUpdated(signals_.updates[0]);
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].first, items[0].id);
    EXPECT_EQ(updated[0].second.value("toggle-type").toString(), "checkmark");
    EXPECT_EQ(updated[0].second.value("toggle-state").toInt(), 1);
    EXPECT_TRUE(signals_.layouts.empty());
    EXPECT_EQ(layout()[0].props.value("toggle-state").toInt(), 1);

    // A dimmed preset: that item alone.
    signals_.updates.clear();
    tree_.items[2].items[3].enabled = false;
    tray_.syncMenu();
    ASSERT_TRUE(waitUntil([&] { return !signals_.updates.empty(); }));
    layout();
    ASSERT_EQ(signals_.updates.size(), 1u);
    const auto dimmed = readUpdated(signals_.updates[0]);
    ASSERT_EQ(dimmed.size(), 1u);
    EXPECT_EQ(dimmed[0].first, items[2].children[3].id);
    EXPECT_FALSE(dimmed[0].second.value("enabled", true).toBool());
}

TEST_F(TrayOnTheBus, TheHostsClicksReachTheClock) {
    const std::vector<Node> items = layout();
    ASSERT_GE(items.size(), 2u);
    // A choice in the host's menu: "Timer Setting ...".
    call(menuPath_, kMenuInterface, "Event",
         {items[1].id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    ASSERT_TRUE(waitUntil([&] { return !chosen_.empty(); }));
    EXPECT_EQ(chosen_, std::vector<std::string>{"ta"});
    // The left press on the icon: the clock hides or shows.
    call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {10, 10});
    // The middle press.
    call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "SecondaryActivate", {10, 10});
    ASSERT_TRUE(waitUntil([&] { return presses_.size() >= 2; }));
    EXPECT_EQ(presses_, (std::vector<uint32_t>{kWM_LBUTTONDOWN, kWM_MBUTTONDOWN}));
    EXPECT_EQ(property(item_, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ItemIsMenu").toBool(), false);
}

TEST_F(TrayOnTheBus, TheItemRegistersAgainWithARestartedWatcher) {
    const int before = watcher_->registrations();
    watcherBus_->unregisterService(kWatcher);
    ASSERT_TRUE(waitUntil([&] { return !hostBus_->interface()->isServiceRegistered(kWatcher); }));
    watcherBus_->registerService(kWatcher);
    ASSERT_TRUE(waitUntil([&] { return watcher_->registrations() > before; })) << "not registered again";
    EXPECT_EQ(watcher_->items().last(), item_);
}

// The watcher's word that items have gone, as one that dropped all of a leaving client's sends.
void itemsGone(const QStringList& names) {
    for (const QString& name : names) {
        QDBusMessage gone =
            QDBusMessage::createSignal("/StatusNotifierWatcher", kWatcher, "StatusNotifierItemUnregistered");
        gone << name;
        TrayOnTheBus::watcherBus().send(gone);
    }
}

TEST_F(TrayOnTheBus, AnItemTheWatcherForgotRegistersAgainOnceAndAListedOneDoesNot) {
    const auto roundTrip = [] {  // what the item sent before has reached the watcher
        QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(kWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Peer", "Ping"));
    };
    // Other clients' items gone, ours still listed: the list is read once, nothing registered.
    const int registered = watcher_->registrations();
    const int reads = watcher_->reads();
    itemsGone({":1.4/StatusNotifierItem", ":1.7/StatusNotifierItem", ":1.9/StatusNotifierItem"});
    ASSERT_TRUE(waitUntil([&] { return watcher_->reads() > reads; })) << "the list was never read";
    // Nothing can show that nothing came: a time well over what a registration takes here.
    EXPECT_FALSE(waitUntil([&] { return watcher_->registrations() > registered; }, 1500));
    EXPECT_EQ(watcher_->reads(), reads + 1);

    // Forgotten with the others: registered again, once, with its menu.
    watcher_->forget();
    itemsGone({":1.4/StatusNotifierItem", item_, ":1.9/StatusNotifierItem"});
    ASSERT_TRUE(waitUntil([&] { return watcher_->registrations() > registered; })) << "not registered again";
    roundTrip();
    EXPECT_EQ(watcher_->registrations(), registered + 1);
    const QStringList items = watcher_->items();
    ASSERT_EQ(items.size(), 1);
    item_ = items.first();
    EXPECT_FALSE(layout().empty()) << "the item came without its menu";
    call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {10, 10});
    ASSERT_TRUE(waitUntil([&] { return !presses_.empty(); }));
    EXPECT_EQ(presses_, std::vector<uint32_t>{kWM_LBUTTONDOWN});
}

TEST_F(TrayOnTheBus, AWatcherWhoseListNeverShowsTheItemHasItMadeAnewOnceOnly) {
    watcher_->garble(true);
    const int registered = watcher_->registrations();
    int reads = watcher_->reads();
    itemsGone({":1.4/StatusNotifierItem"});
    ASSERT_TRUE(waitUntil([&] { return watcher_->registrations() > registered; })) << "not made anew";
    // Its own going, and others': read, and left as it is.
    reads = watcher_->reads();
    itemsGone({item_, ":1.9/StatusNotifierItem"});
    ASSERT_TRUE(waitUntil([&] { return watcher_->reads() > reads; })) << "the list was never read";
    EXPECT_FALSE(waitUntil([&] { return watcher_->registrations() > registered + 1; }, 1500));
    watcher_->garble(false);
}

}  // namespace
}  // namespace tw::qt::test

#include "traybus_test.moc"
