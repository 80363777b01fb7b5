// The tray icon as a StatusNotifierItem host sees it over D-Bus: what the exported menu holds,
// the properties an update sends, the item's presses and choices, and its registering again with
// a watcher that restarts. The watcher is the test's own (on a thread of its own, as the item
// asks it in blocking calls); the item is the program's, made by the tray on Qt's xcb platform.
// Where that watcher's connection owns org.gnome.Shell too, the icon is the clock's own XEmbed
// icon, docked in an XEmbed tray manager of the test's own.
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
#include <QImage>
#include <QPixmap>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/clock.h"
#include "platform/platform.h"
#include "platform/qt/tray.h"
#include "platform/qt/trayhost.h"
#include "platform/qt/x11/x11.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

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
        if (lateReads_ > 0) {  // busy for longer than a caller waits
            --lateReads_;
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        }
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
    // A watcher busy with something else (a desktop that restarts): the next reads of its list
    // answer only after the reader has stopped waiting.
    void answerLate(int reads) { lateReads_ = reads; }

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
    mutable std::atomic<int> lateReads_{0};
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
    std::function<void()> onPress_;  // also called as the clock handles a press
    std::vector<std::string> chosen_;
    std::optional<X11> x11_ = X11::fromQt();
    Tray tray_{trayHosts(x11_ ? &*x11_ : nullptr), Tray::Clock{[this]() -> const MenuItem* { return &tree_; },
                                                               [this](uint32_t m) {
                                                                   presses_.push_back(m);
                                                                   if (onPress_) onPress_();
                                                               },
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

TEST_F(TrayOnTheBus, AWatcherTooBusyToAnswerIsAskedAgainAndTheForgottenItemRegisters) {
    // The watcher drops the item and tells of it, then answers the reading of its list too late.
    const int registered = watcher_->registrations();
    watcher_->forget();
    watcher_->answerLate(1);
    itemsGone({item_});
    ASSERT_TRUE(waitUntil([&] { return watcher_->registrations() > registered; }, 8000)) << "not registered again";
    item_ = watcher_->items().first();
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
// ---- GNOME Shell's host ----

// An XEmbed tray manager of the test's own, on a connection of its own: it owns the screen's
// tray selection, takes the icon a dock request names into a panel window at (300, 5), and
// gives it 22 pixels square, as the shell's tray does.
class FakeTrayManager {
public:
    // argb: the tray asks for icons of the screen's 32-bit visual (_NET_SYSTEM_TRAY_VISUAL).
    explicit FakeTrayManager(bool argb = false) : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        manager_ = window(screen_->root, 0, 0, 1, 1, false);
        panel_ = window(screen_->root, 300, 5, 100, 32, true);
        if (argb) {
            for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen_); d.rem > 0; xcb_depth_next(&d))
                if (d.data->depth == 32 && d.data->visuals_len > 0) argbVisual_ = xcb_depth_visuals(d.data)->visual_id;
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, manager_, atom("_NET_SYSTEM_TRAY_VISUAL"), XCB_ATOM_VISUALID,
                                32, 1, &argbVisual_);
        }
        xcb_set_selection_owner(c_, manager_, atom("_NET_SYSTEM_TRAY_S0"), XCB_CURRENT_TIME);
        xcb_flush(c_);
    }
    ~FakeTrayManager() { xcb_disconnect(c_); }
    FakeTrayManager(const FakeTrayManager&) = delete;
    FakeTrayManager& operator=(const FakeTrayManager&) = delete;

    xcb_connection_t* connection() { return c_; }
    xcb_window_t panel() const { return panel_; }
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    }
    // The window a dock request named so far; XCB_NONE before one came.
    xcb_window_t docked() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == atom("_NET_SYSTEM_TRAY_OPCODE") && m->data.data32[1] == 0) icon_ = m->data.data32[2];
            }
            std::free(e);
        }
        return icon_;
    }
    // What the tray does with a docked icon: into the panel at (40, 8), 22 pixels square, mapped.
    void embed(xcb_window_t icon) {
        xcb_reparent_window(c_, icon, panel_, 40, 8);
        const uint32_t size[] = {22, 22};
        xcb_configure_window(c_, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_map_window(c_, icon);
        xcb_flush(c_);
    }
    // A press as the shell's tray hands it on: a sent event, its root coordinates not the
    // pointer's.
    void press(xcb_window_t icon, uint8_t button, uint32_t time) {
        xcb_button_press_event_t e{};
        e.response_type = XCB_BUTTON_PRESS;
        e.detail = button;
        e.time = time;
        e.root = screen_->root;
        e.event = icon;
        e.event_x = e.event_y = e.root_x = e.root_y = 11;
        e.same_screen = 1;
        xcb_send_event(c_, 0, icon, XCB_EVENT_MASK_BUTTON_PRESS, reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
    }
    // The 32-bit words of a property of a window.
    std::vector<uint32_t> property(xcb_window_t w, const char* name) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 32), nullptr);
        std::vector<uint32_t> out;
        if (r != nullptr && r->format == 32) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }
    // A pixel of a window as the server has it (0xRRGGBB, alpha above at 32 bits); nullopt
    // while there is none.
    std::optional<uint32_t> pixel(xcb_window_t w, int16_t x = 11, int16_t y = 11) {
        xcb_get_image_reply_t* r =
            xcb_get_image_reply(c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, x, y, 1, 1, ~0U), nullptr);
        std::optional<uint32_t> out;
        if (r != nullptr && xcb_get_image_data_length(r) >= 4) {
            uint32_t value = 0;
            std::memcpy(&value, xcb_get_image_data(r), 4);
            out = r->depth == 32 ? value : value & 0xFFFFFF;
        }
        std::free(r);
        return out;
    }
    xcb_visualid_t argbVisual() const { return argbVisual_; }
    uint8_t depth(xcb_window_t w) {
        xcb_get_geometry_reply_t* r = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        const uint8_t d = r != nullptr ? r->depth : 0;
        std::free(r);
        return d;
    }
    bool exists(xcb_window_t w) {
        xcb_get_geometry_reply_t* r = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        std::free(r);
        return r != nullptr;
    }

private:
    xcb_window_t window(xcb_window_t parent, int16_t x, int16_t y, uint16_t w, uint16_t h, bool mapped) {
        const xcb_window_t id = xcb_generate_id(c_);
        const uint32_t values[] = {0x204060, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, id, parent, x, y, w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (mapped) xcb_map_window(c_, id);
        return id;
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_;
    xcb_window_t manager_ = XCB_NONE, panel_ = XCB_NONE, icon_ = XCB_NONE;
    xcb_visualid_t argbVisual_ = 0;
};

// The watcher on the connection that owns org.gnome.Shell too, and the shell's XEmbed tray: the
// clock's icon is an XEmbed icon of its own. Where org.gnome.Shell is another connection's,
// the watcher is not the shell's.
class ShellTray : public TrayOnTheBus {
protected:
    static void SetUpTestSuite() {
        if (app_ == nullptr) TrayOnTheBus::SetUpTestSuite();
        else if (!thread_->isRunning()) thread_->start();
    }
    void SetUp() override { ASSERT_TRUE(statusNotifierHostRegistered()); }
    void TearDown() override {
        tray_.notify(kNIM_DELETE, record(), QIcon());
        watcherBus_->unregisterService(kShell);
    }
    static inline const QString kShell = QStringLiteral("org.gnome.Shell");
};

TEST_F(ShellTray, TheWatcherIsTheShellsWhenOneConnectionOwnsBothNames) {
    EXPECT_FALSE(shellOwnsWatcher());  // no shell
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other");
    ASSERT_TRUE(other.registerService(kShell));
    EXPECT_FALSE(shellOwnsWatcher());  // a shell, but the watcher is another program's
    other.unregisterService(kShell);
    QDBusConnection::disconnectFromBus("other");
    ASSERT_TRUE(watcherBus_->registerService(kShell));
    EXPECT_TRUE(shellOwnsWatcher());
}

TEST_F(ShellTray, TheOwnIconDocksIsPaintedAtItsSizeAndTellsItsPressesWithItsPlace) {
    ASSERT_TRUE(watcherBus_->registerService(kShell));
    FakeTrayManager manager;
    QPixmap image(22, 22);
    image.fill(QColor(0x20, 0xC0, 0x40));
    ASSERT_EQ(tray_.notify(kNIM_ADD, record(), QIcon(image)), 1);
    ASSERT_EQ(tray_.kind(), TrayKind::OwnXEmbed);
    EXPECT_EQ(tray_.icon(), nullptr);
    xcb_window_t icon = XCB_NONE;
    ASSERT_TRUE(waitUntil([&] { return (icon = manager.docked()) != XCB_NONE; })) << "no dock request";
    EXPECT_EQ(manager.property(icon, "_XEMBED_INFO"), (std::vector<uint32_t>{0, 1}));  // version 0, mapped
    manager.embed(icon);
    // Painted at the tray's size: the icon's colour in the middle of the 22 pixels.
    EXPECT_EQ(manager.depth(icon), 24);  // of the root's visual, over the panel's background
    ASSERT_TRUE(waitUntil([&] { return manager.pixel(icon) == 0x20C040U; }))
        << std::hex << manager.pixel(icon).value_or(0);

    std::vector<std::optional<QPoint>> places;
    const QSize menu(120, 150);
    onPress_ = [&] { places.push_back(tray_.menuPlace(menu)); };
    manager.press(icon, 3, 1000);
    manager.press(icon, 1, 5000);
    manager.press(icon, 1, 5200);
    ASSERT_TRUE(waitUntil([&] { return presses_.size() >= 3; }));
    EXPECT_EQ(presses_, (std::vector<uint32_t>{kWM_RBUTTONDOWN, kWM_LBUTTONDOWN, kWM_LBUTTONDBLCLK}));
    // The menu beside the icon where the tray put it: (300 + 40, 5 + 8), 22 square.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], menuBesideIcon(QRect(340, 13, 22, 22), menu, screen->availableGeometry()));
    EXPECT_EQ(places[1], std::nullopt);

    // Taken back: the window goes, and the tray with it.
    ASSERT_EQ(tray_.notify(kNIM_DELETE, record(), QIcon()), 1);
    EXPECT_FALSE(manager.exists(icon));
}

// GNOME Shell's tray names a visual of 32 bits: the icon's clear parts stay clear.
TEST_F(ShellTray, TheOwnIconIsOfTheTraysArgbVisual) {
    ASSERT_TRUE(watcherBus_->registerService(kShell));
    FakeTrayManager manager(true);
    ASSERT_NE(manager.argbVisual(), 0u) << "no 32-bit visual on the server";
    QImage image(22, 22, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 6; y < 16; ++y)
        for (int x = 6; x < 16; ++x) image.setPixel(x, y, 0xFF20C040);
    ASSERT_EQ(tray_.notify(kNIM_ADD, record(), QIcon(QPixmap::fromImage(image))), 1);
    xcb_window_t icon = XCB_NONE;
    ASSERT_TRUE(waitUntil([&] { return (icon = manager.docked()) != XCB_NONE; })) << "no dock request";
    EXPECT_EQ(manager.depth(icon), 32);
    manager.embed(icon);
    ASSERT_TRUE(waitUntil([&] { return manager.pixel(icon) == 0xFF20C040U; }))
        << std::hex << manager.pixel(icon).value_or(0);
    EXPECT_EQ(manager.pixel(icon, 1, 1), 0u);  // clear
}

TEST_F(ShellTray, AnotherProgramsWatcherKeepsTheItemWithAnXEmbedTrayRunning) {
    FakeTrayManager manager;
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other");
    ASSERT_TRUE(other.registerService(kShell));
    ASSERT_EQ(tray_.notify(kNIM_ADD, record(), QIcon(QPixmap(22, 22))), 1);
    EXPECT_EQ(tray_.kind(), TrayKind::StatusNotifier);
    other.unregisterService(kShell);
    QDBusConnection::disconnectFromBus("other");
}

}  // namespace tw::qt::test

#include "traybus_test.moc"
