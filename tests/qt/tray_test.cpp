// The tray icon: what a press on it means, the menu it exports where the host draws it (each
// item's state, and which items change when the clock's tree does), and which icon is made
// when, against a fake set of tray hosts.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/clock.h"
#include "platform/platform.h"
#include "platform/qt/tray.h"
#include "platform/qt/trayhost.h"
#include "platform/qt/traymenu.h"

namespace tw::qt::test {
namespace {

TEST(TrayPress, EachActivationStandsForItsMouseMessage) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        uint32_t message;
    } cases[] = {
        {QSystemTrayIcon::Trigger, kWM_LBUTTONDOWN},        // a left press: the clock shows or hides
        {QSystemTrayIcon::Context, kWM_RBUTTONDOWN},        // a right press: the clock's menu
        {QSystemTrayIcon::DoubleClick, kWM_LBUTTONDBLCLK},  // the second press of a double click
        {QSystemTrayIcon::MiddleClick, kWM_MBUTTONDOWN},   {QSystemTrayIcon::Unknown, 0},  // nothing to report
    };
    for (const Case& c : cases) EXPECT_EQ(mouseMessage(c.reason), c.message) << c.reason;
}

TEST(TrayPress, TheMessagesAreTheNumbersTheTrayCallbackCompares) {
    // The callback reads the message as the X of a mouse move: 513 and 516 are the presses it acts on.
    EXPECT_EQ(mouseMessage(QSystemTrayIcon::Trigger), 513u);
    EXPECT_EQ(mouseMessage(QSystemTrayIcon::DoubleClick), 515u);
    EXPECT_EQ(mouseMessage(QSystemTrayIcon::Context), 516u);
}

// The presses on the clock's own XEmbed icon, as X numbers the buttons and times them (ms):
// the same messages as the tray's other kinds give, a double click's second press as on Windows.
TEST(TrayPress, TheOwnIconsPressesAreTheTraysMessages) {
    struct Press {
        uint8_t button;
        uint32_t time;
        uint32_t message;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
    } cases[] = {
        {"left presses apart", {{1, 1000, kWM_LBUTTONDOWN}, {1, 1401, kWM_LBUTTONDOWN}, {1, 2000, kWM_LBUTTONDOWN}}},
        {"a double click, then a third press",
         {{1, 1000, kWM_LBUTTONDOWN}, {1, 1400, kWM_LBUTTONDBLCLK}, {1, 1500, kWM_LBUTTONDOWN}}},
        {"right and middle", {{3, 10, kWM_RBUTTONDOWN}, {2, 20, kWM_MBUTTONDOWN}, {3, 30, kWM_RBUTTONDOWN}}},
        {"another button between two left presses",
         {{1, 1000, kWM_LBUTTONDOWN}, {3, 1100, kWM_RBUTTONDOWN}, {1, 1200, kWM_LBUTTONDOWN}}},
        {"the wheel is none, and breaks no double click",
         {{4, 5, 0}, {5, 6, 0}, {1, 1000, kWM_LBUTTONDOWN}, {1, 1200, kWM_LBUTTONDBLCLK}}},
        {"across the server clock's wrap", {{1, 0xFFFFFF00U, kWM_LBUTTONDOWN}, {1, 0x50, kWM_LBUTTONDBLCLK}}},
        {"a time that went back", {{1, 5000, kWM_LBUTTONDOWN}, {1, 4000, kWM_LBUTTONDOWN}}},
    };
    for (const Case& c : cases) {
        IconPresses presses(400);
        std::vector<uint32_t> got, want;
        for (const Press& p : c.presses) {
            got.push_back(presses.press(p.button, p.time));
            want.push_back(p.message);
        }
        EXPECT_EQ(got, want) << c.what;
    }
}

// The menu beside the icon, in the screen's part that the panels leave free (a bar 32 px high
// at the top of a 1024x768 screen, or one at the bottom).
TEST(TrayPress, TheMenuOpensBesideTheOwnIcon) {
    const QSize menu(157, 182);
    const QRect belowTopBar(0, 32, 1024, 736), aboveBottomBar(0, 0, 1024, 736);
    struct Case {
        const char* what;
        QRect icon, area;
        QPoint place;
    } cases[] = {
        {"in the top bar, right: below the bar, at the screen's edge", {946, 8, 16, 16}, belowTopBar, {867, 32}},
        {"in the top bar, left: its left edge at the icon's", {100, 8, 16, 16}, belowTopBar, {100, 32}},
        {"in the bottom bar: above the bar", {500, 744, 16, 16}, aboveBottomBar, {500, 736 - 182}},
        {"on a panel at the left edge: beside the panel, below the icon's top",
         {4, 300, 22, 22},
         QRect(30, 0, 994, 768),
         {30, 322}},
        {"no room above or below: below", {500, 300, 16, 16}, QRect(0, 250, 1024, 200), {500, 316}},
    };
    for (const Case& c : cases) EXPECT_EQ(menuBesideIcon(c.icon, menu, c.area), c.place) << c.what;
}

// ---- the exported menu ----

// The clock's own tray menu, with the second hand on or off.
MenuItem clockMenu(bool secondHand) {
    MenuItem m = buildMenu();
    m.items[0].checked = secondHand;
    return m;
}

TEST(TrayMenuItems, SecondHandIsACheckItemFromTheStartOnOrOff) {
    for (const bool on : {false, true}) {
        const MenuItem m = clockMenu(on);
        ASSERT_EQ(m.items[0].caption, "Second Hand");
        EXPECT_EQ(trayItemState(m.items[0]), (TrayItemState{true, true, true, on})) << on;
    }
}

TEST(TrayMenuItems, OnlyCheckItemsAndMarkedItemsShowABox) {
    auto item = [](const char* name, const char* caption) {
        MenuItem m;
        m.name = name;
        m.caption = caption;
        return m;
    };
    MenuItem plain = item("ts", "Time Stamp");
    MenuItem marked = plain;
    marked.checked = true;
    MenuItem separator = item("h", "-");
    separator.checkable = true;
    MenuItem sub = clockMenu(false).items[2];
    ASSERT_FALSE(sub.items.empty());
    sub.checked = true;
    MenuItem hidden = item("x", "x");
    hidden.visible = false;
    hidden.enabled = false;
    struct Case {
        const char* what;
        MenuItem item;
        TrayItemState state;
    } cases[] = {
        {"an ordinary item", plain, {true, true, false, false}},
        {"an ordinary item marked", marked, {true, true, true, true}},  // as the pop-up shows it
        {"a separator", separator, {true, true, false, false}},
        {"a sub-menu", sub, {true, true, false, false}},
        {"hidden and dimmed", hidden, {false, false, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(trayItemState(c.item), c.state) << c.what;
}

TEST(TrayMenuUpdates, OnlyTheItemsThatChangedOrALayoutWhenTheShapeDid) {
    const MenuItem shown = clockMenu(false);
    auto changed = [&](auto edit) {
        MenuItem now = shown;
        edit(now);
        return trayMenuUpdate(shown, now);
    };
    using Paths = std::vector<std::vector<size_t>>;
    EXPECT_EQ(changed([](MenuItem&) {}), (TrayMenuUpdate{false, {}}));
    EXPECT_EQ(changed([](MenuItem& m) { m.items[0].checked = true; }), (TrayMenuUpdate{false, Paths{{0}}}));
    EXPECT_EQ(changed([](MenuItem& m) { m.items[2].items[3].enabled = false; }),
              (TrayMenuUpdate{false, Paths{{2, 3}}}));
    EXPECT_EQ(changed([](MenuItem& m) {
                  m.items[10].visible = false;
                  m.items[0].checked = true;
              }),
              (TrayMenuUpdate{false, Paths{{0}, {10}}}));  // in menu order
    // The mark's box of a check item stays, so the item is not news.
    EXPECT_EQ(changed([](MenuItem& m) { m.items[0].checkable = false; }), (TrayMenuUpdate{false, Paths{{0}}}));
    EXPECT_EQ(changed([](MenuItem& m) { m.items[4].checked = false; }), (TrayMenuUpdate{false, {}}));
    EXPECT_TRUE(changed([](MenuItem& m) { m.items[5].caption = "Show"; }).layout);
    EXPECT_TRUE(changed([](MenuItem& m) { m.items[2].items.pop_back(); }).layout);
    EXPECT_TRUE(changed([](MenuItem& m) { m.items.push_back(m.items[1]); }).layout);
}

// The actions of a menu and its sub-menus, in menu order.
std::vector<QAction*> allActions(QMenu& menu) {
    std::vector<QAction*> out;
    for (QAction* a : menu.actions()) {
        out.push_back(a);
        if (QMenu* sub = a->menu()) {
            const std::vector<QAction*> inner = allActions(*sub);
            out.insert(out.end(), inner.begin(), inner.end());
        }
    }
    return out;
}

TEST(TrayMenuUpdates, AToggleTouchesTheOneActionTheHostIsToldOf) {
    MenuItem tree = clockMenu(false);
    std::vector<std::string> chosen;
    TrayMenu menu([&]() -> const MenuItem* { return &tree; }, [&](const std::string& n) { chosen.push_back(n); });
    QAction* seh = menu.menu()->actions().at(0);
    EXPECT_EQ(seh->text(), "Second Hand");
    EXPECT_TRUE(seh->isCheckable());  // toggle-type "checkmark" from the start
    EXPECT_FALSE(seh->isChecked());
    EXPECT_EQ(menu.menu()->actions().at(2)->menu()->actions().size(), 10);

    // Each changed action is one item's new properties sent to the host.
    std::vector<QAction*> changed;
    for (QAction* a : allActions(*menu.menu()))
        QObject::connect(a, &QAction::changed, a, [&changed, a] { changed.push_back(a); });
    tree.items[0].checked = true;
    menu.update();
    EXPECT_EQ(changed, std::vector<QAction*>{seh});
    EXPECT_TRUE(seh->isChecked());
    changed.clear();
    menu.update();  // nothing new
    EXPECT_TRUE(changed.empty());
    QAction* preset = menu.menu()->actions().at(2)->menu()->actions().at(3);
    tree.items[2].items[3].enabled = false;
    menu.update();
    EXPECT_EQ(changed, std::vector<QAction*>{preset});
    EXPECT_FALSE(preset->isEnabled());

    // A new caption lays the menu out anew, from the tree as it stands.
    tree.items[5].caption = "Show & tell";
    menu.update();
    EXPECT_EQ(menu.menu()->actions().at(5)->text(), "Show && tell");
    EXPECT_TRUE(menu.menu()->actions().at(0)->isChecked());
    EXPECT_FALSE(menu.menu()->actions().at(2)->menu()->actions().at(3)->isEnabled());

    // A choice reaches the core once the host's call is answered.
    menu.menu()->actions().at(1)->trigger();
    EXPECT_TRUE(chosen.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(chosen, std::vector<std::string>{"ta"});
}

// ---- which icon, when ----

struct FakeDocked final : DockedIcon {
    explicit FakeDocked(int& alive) : alive_(alive) { ++alive_; }
    ~FakeDocked() override { --alive_; }
    int& alive_;
};

struct FakeHosts final : TrayHosts {
    bool statusNotifier = false, xembed = false, shell = false;
    bool docks = true;  // false: the tray went before the icon docked
    int docked = 0;     // docked icons alive
    QIcon dockedIcon;
    QString dockedTip;
    std::function<void(const IconPress&)> press;  // of the docked icon
    std::function<void()> started;                // while watched
    int flushes = 0;
    std::function<void()> forgotten;  // while the item is kept registered

    bool statusNotifierHost() override { return statusNotifier; }
    bool xembedTray() override { return xembed; }
    bool shellWatcher() override { return shell; }
    std::unique_ptr<DockedIcon> dock(const QIcon& icon, const QString& tip,
                                     std::function<void(const IconPress&)> pressed) override {
        if (!docks) return nullptr;
        dockedIcon = icon;
        dockedTip = tip;
        press = std::move(pressed);
        return std::make_unique<FakeDocked>(docked);
    }
    void watch(std::function<void()> s) override { started = std::move(s); }
    void stopWatching() override { started = nullptr; }
    void flush() override { ++flushes; }
    void keepItemRegistered(std::function<void()> f) override { forgotten = std::move(f); }
};

NotifyIconData record(uint32_t id, uint32_t flags = 1 | 2 | 4) {
    NotifyIconData nid;
    nid.setWord(0, NotifyIconData::kSize);
    nid.setWord(4, 0x1234);  // hWnd
    nid.setWord(8, id);
    nid.setWord(12, flags);
    nid.setWord(16, kWM_MOUSEMOVE);
    const char tip[] = "VELDRIN";
    std::copy(tip, tip + sizeof tip, nid.bytes.begin() + 24);
    return nid;
}

QIcon image() {
    QPixmap p(16, 16);
    p.fill(Qt::darkBlue);
    return QIcon(p);
}

struct TrayIcon : ::testing::Test {
    FakeHosts* hosts = new FakeHosts;
    MenuItem tree = clockMenu(false);
    std::vector<uint32_t> presses;
    std::function<void(uint32_t)> onPress;  // also called as the clock handles a press
    std::vector<std::string> chosen;
    Tray tray{std::unique_ptr<TrayHosts>(hosts), Tray::Clock{[this]() -> const MenuItem* { return &tree; },
                                                             [this](uint32_t m) {
                                                                 presses.push_back(m);
                                                                 if (onPress) onPress(m);
                                                             },
                                                             [this](const std::string& n) { chosen.push_back(n); }}};
};

TEST_F(TrayIcon, WithAHostDrawingMenusTheIconCarriesTheClocksMenu) {
    hosts->statusNotifier = hosts->xembed = true;
    EXPECT_EQ(tray.notify(kNIM_ADD, record(1), image()), 1);
    EXPECT_FALSE(tray.icon()->icon().isNull());
    EXPECT_EQ(tray.kind(), TrayKind::StatusNotifier);
    ASSERT_NE(tray.menu(), nullptr);
    EXPECT_EQ(tray.icon()->contextMenu(), tray.menu()->menu());
    EXPECT_EQ(tray.icon()->toolTip(), "VELDRIN");
    EXPECT_EQ(tray.notify(kNIM_ADD, record(1), image()), 0);  // one icon already

    tree.items[0].checked = true;
    tray.syncMenu();
    EXPECT_TRUE(tray.menu()->menu()->actions().at(0)->isChecked());

    EXPECT_EQ(tray.notify(kNIM_DELETE, record(2), image()), 0);  // not this icon
    EXPECT_EQ(tray.notify(kNIM_DELETE, record(1), image()), 1);
    EXPECT_EQ(tray.kind(), TrayKind::None);
    EXPECT_EQ(hosts->flushes, 1);
    EXPECT_EQ(tray.notify(kNIM_DELETE, record(1), image()), 0);
}

// Only a StatusNotifierItem is watched for being forgotten, and only while it is there; it
// comes anew as the same icon, with the same menu.
TEST_F(TrayIcon, OnlyAStatusNotifierItemIsWatchedForBeingForgotten) {
    hosts->statusNotifier = true;
    ASSERT_EQ(tray.notify(kNIM_ADD, record(1), image()), 1);
    ASSERT_TRUE(hosts->forgotten);
    QSystemTrayIcon* icon = tray.icon();
    hosts->forgotten();
    EXPECT_EQ(tray.icon(), icon);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->contextMenu(), tray.menu()->menu());
    ASSERT_EQ(tray.notify(kNIM_DELETE, record(1), image()), 1);
    EXPECT_FALSE(hosts->forgotten);

    hosts->statusNotifier = false;
    hosts->xembed = true;
    ASSERT_EQ(tray.notify(kNIM_ADD, record(1), image()), 1);
    EXPECT_FALSE(hosts->forgotten);
}

// A watcher's list names an item by its connection's unique name or a bus name it holds, alone
// or with the item's path; an entry is ours when its service is in our process. A watcher that
// forgot every item of ":1.4" when that client left lists ":1.40" no more.
TEST(TrayItemListed, AnEntryIsOursWhenItsServiceIsInOurProcess) {
    const std::map<QString, quint64> pids = {
        {":1.40", 4242}, {"org.kde.StatusNotifierItem-4242-1", 4242}, {":1.4", 17}, {":1.401", 18}};
    const auto pidOf = [&](const QString& service) -> quint64 {
        const auto it = pids.find(service);
        return it == pids.end() ? 0 : it->second;
    };
    struct Case {
        QStringList registered;
        bool listed;
    };
    const Case cases[] = {
        {{}, false},
        {{":1.9/StatusNotifierItem", ":1.40/StatusNotifierItem"}, true},
        {{":1.40"}, true},
        {{":1.40@/StatusNotifierItem"}, true},  // GNOME's AppIndicator extension
        {{"org.kde.StatusNotifierItem-4242-1"}, true},
        {{"org.kde.StatusNotifierItem-4242-1/StatusNotifierItem"}, true},
        {{":1.4/StatusNotifierItem", ":1.401/StatusNotifierItem", ":1.400"}, false},  // others, gone
        {{"/StatusNotifierItem"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(itemListed(c.registered, pidOf, 4242), c.listed) << c.registered.join(' ').toStdString();
}

TEST_F(TrayIcon, PressesReachTheClockOnceTheIconsOwnHandlingIsDone) {
    hosts->xembed = true;
    ASSERT_EQ(tray.notify(kNIM_ADD, record(1), image()), 1);
    EXPECT_EQ(tray.kind(), TrayKind::XEmbed);
    EXPECT_EQ(tray.menu(), nullptr);  // the clock opens its own on the right press
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    emit tray.icon()->activated(QSystemTrayIcon::Context);
    emit tray.icon()->activated(QSystemTrayIcon::Unknown);
    EXPECT_TRUE(presses.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, (std::vector<uint32_t>{kWM_LBUTTONDOWN, kWM_RBUTTONDOWN}));
}

TEST_F(TrayIcon, AnIconWithoutTheCallbackMessageReportsNothing) {
    hosts->statusNotifier = true;
    ASSERT_EQ(tray.notify(kNIM_ADD, record(1, 2 | 4), image()), 1);
    EXPECT_EQ(tray.menu(), nullptr);
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    QCoreApplication::processEvents();
    EXPECT_TRUE(presses.empty());
}

TEST_F(TrayIcon, WithoutAHostTheIconWaitsAndIsMadeOfTheKindThatStarts) {
    EXPECT_EQ(tray.notify(kNIM_ADD, record(1), image()), 0);  // as a shell that is not ready
    EXPECT_TRUE(tray.waiting());
    EXPECT_EQ(tray.kind(), TrayKind::None);
    ASSERT_TRUE(hosts->started);
    EXPECT_EQ(tray.notify(kNIM_ADD, record(1), image()), 0);

    hosts->started();  // word of a host, but none runs yet (a watcher without a host)
    EXPECT_TRUE(tray.waiting());
    ASSERT_TRUE(hosts->started);

    hosts->statusNotifier = true;
    tree.items[0].checked = true;
    hosts->started();
    EXPECT_FALSE(tray.waiting());
    EXPECT_FALSE(hosts->started);  // no longer watched
    EXPECT_EQ(tray.kind(), TrayKind::StatusNotifier);
    ASSERT_NE(tray.menu(), nullptr);
    EXPECT_TRUE(tray.menu()->menu()->actions().at(0)->isChecked());  // the tree as it stands then
    EXPECT_EQ(tray.icon()->toolTip(), "VELDRIN");
}

TEST_F(TrayIcon, AWaitingIconTakesAnXEmbedTrayAndCanBeTakenBack) {
    ASSERT_EQ(tray.notify(kNIM_ADD, record(1), image()), 0);
    hosts->xembed = true;
    hosts->started();
    EXPECT_EQ(tray.kind(), TrayKind::XEmbed);
    EXPECT_EQ(tray.menu(), nullptr);
    EXPECT_EQ(tray.notify(kNIM_DELETE, record(1), image()), 1);

    hosts->xembed = false;
    ASSERT_EQ(tray.notify(kNIM_ADD, record(1), image()), 0);
    EXPECT_EQ(tray.notify(kNIM_DELETE, record(2), image()), 0);
    EXPECT_TRUE(tray.waiting());
    EXPECT_EQ(tray.notify(kNIM_DELETE, record(1), image()), 1);
    EXPECT_FALSE(tray.waiting());
    EXPECT_FALSE(hosts->started);
    EXPECT_EQ(hosts->flushes, 1);  // the icon that was shown
}

// GNOME Shell's host opens an item's menu on a left press: there, with its XEmbed tray, the
// icon is the clock's own XEmbed icon; every other set of hosts keeps its kind.
TEST(TrayKindFor, TheOwnXEmbedIconOnlyWhereTheShellsWatcherAndItsXEmbedTrayRun) {
    struct Case {
        bool statusNotifier, xembed, shell;
        TrayKind kind;
    } cases[] = {
        {false, false, false, TrayKind::None},
        {false, true, false, TrayKind::XEmbed},
        {true, false, false, TrayKind::StatusNotifier},
        {true, true, false, TrayKind::StatusNotifier},  // KDE Plasma, Xfce, Cinnamon with a tray too
        {true, true, true, TrayKind::OwnXEmbed},        // GNOME Shell's AppIndicator extension
        {true, false, true, TrayKind::StatusNotifier},  // the shell's watcher with no X tray
        {false, true, true, TrayKind::XEmbed},          // its watcher with no host: Qt's XEmbed icon
        {false, false, true, TrayKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trayKindFor(c.statusNotifier, c.xembed, c.shell), c.kind) << c.statusNotifier << c.xembed << c.shell;
}

TEST_F(TrayIcon, OnTheShellsHostTheIconIsTheClocksOwnAndItsRightPressOpensTheMenuBesideIt) {
    hosts->statusNotifier = hosts->xembed = hosts->shell = true;
    ASSERT_EQ(tray.notify(kNIM_ADD, record(1), image()), 1);
    EXPECT_EQ(tray.kind(), TrayKind::OwnXEmbed);
    EXPECT_EQ(hosts->docked, 1);
    EXPECT_EQ(tray.icon(), nullptr);  // no icon of Qt's
    EXPECT_EQ(tray.menu(), nullptr);  // the clock opens its own
    EXPECT_FALSE(hosts->forgotten);   // no item for a watcher to forget
    EXPECT_FALSE(hosts->dockedIcon.isNull());
    EXPECT_EQ(hosts->dockedTip, "VELDRIN");
    EXPECT_EQ(tray.notify(kNIM_ADD, record(1), image()), 0);  // one icon already
    ASSERT_TRUE(hosts->press);

    // Where a menu would open while the clock handles each press, as its right press opens one.
    const QRect icon(946, 8, 16, 16);
    const QSize menu(157, 182);
    std::vector<std::optional<QPoint>> places;
    onPress = [&](uint32_t) { places.push_back(tray.menuPlace(menu)); };
    for (const auto& [button, time] :
         std::vector<std::pair<uint8_t, uint32_t>>{{1, 1000}, {1, 1300}, {3, 2000}, {4, 2100}})
        hosts->press(IconPress{button, time, icon});
    // A left press, the second press of a double click, a right press; the wheel is nothing.
    EXPECT_EQ(presses, (std::vector<uint32_t>{kWM_LBUTTONDOWN, kWM_LBUTTONDBLCLK, kWM_RBUTTONDOWN}));
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], std::nullopt);  // a left press: any menu at the pointer
    EXPECT_EQ(places[1], std::nullopt);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(places[2], menuBesideIcon(icon, menu, screen->availableGeometry()));
    EXPECT_EQ(tray.menuPlace(menu), std::nullopt);  // once the press is handled: at the pointer again

    EXPECT_EQ(tray.notify(kNIM_DELETE, record(1), image()), 1);
    EXPECT_EQ(hosts->docked, 0);
    EXPECT_EQ(tray.kind(), TrayKind::None);
    EXPECT_EQ(hosts->flushes, 1);
}

// The shell's tray went between the look and the dock: Qt's StatusNotifierItem, as everywhere;
// an icon that waited for a host is the clock's own once the shell's trays run.
TEST_F(TrayIcon, TheOwnIconFallsBackToTheItemAndAWaitingIconBecomesTheOwn) {
    hosts->statusNotifier = hosts->xembed = hosts->shell = true;
    hosts->docks = false;
    ASSERT_EQ(tray.notify(kNIM_ADD, record(1), image()), 1);
    EXPECT_EQ(tray.kind(), TrayKind::StatusNotifier);
    ASSERT_NE(tray.icon(), nullptr);
    EXPECT_NE(tray.menu(), nullptr);
    ASSERT_EQ(tray.notify(kNIM_DELETE, record(1), image()), 1);

    hosts->statusNotifier = hosts->xembed = false;
    hosts->docks = true;
    ASSERT_EQ(tray.notify(kNIM_ADD, record(1), image()), 0);
    hosts->statusNotifier = hosts->xembed = true;
    hosts->started();
    EXPECT_FALSE(tray.waiting());
    EXPECT_EQ(tray.kind(), TrayKind::OwnXEmbed);
    EXPECT_EQ(hosts->docked, 1);
    // Without the callback message the icon docks and reports nothing.
    ASSERT_EQ(tray.notify(kNIM_DELETE, record(1), image()), 1);
    ASSERT_EQ(tray.notify(kNIM_ADD, record(1, 2 | 4), image()), 1);
    EXPECT_EQ(hosts->docked, 1);
    hosts->press(IconPress{1, 10, QRect(0, 0, 16, 16)});
    EXPECT_TRUE(presses.empty());
}

}  // namespace
}  // namespace tw::qt::test
