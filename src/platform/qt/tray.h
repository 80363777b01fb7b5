// The tray icon: Shell_NotifyIconA on a QSystemTrayIcon, StatusNotifierItem where a watcher with
// a host runs (the clock's menu exported with it, which the host draws), XEmbed otherwise (the
// clock opens its own menu on the right press). Where the watcher is GNOME Shell's, whose host
// opens an item's menu on a left press, and its XEmbed tray runs, the icon is an XEmbed icon of
// the clock's own instead (x11/xembedicon.h), and the clock's menu opens beside it. The icon's
// presses reach the clock as the mouse messages its tray callback reads. Qt docks the icon again when an XEmbed tray
// manager restarts and registers it again with a restarted watcher, but picks its kind once, when the first icon is
// made; so where no host runs at NIM_ADD, the icon waits and is made once one starts, of whichever kind runs then.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSystemTrayIcon>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace tw::qt {

class TrayMenu;

// The mouse message a tray activation stands for: a left press, a right press, the second
// press of a double click, a middle press.
// 0 for an activation that stands for none.
uint32_t mouseMessage(QSystemTrayIcon::ActivationReason reason);

// A press on the clock's own XEmbed icon: the X button (1 left, 2 middle, 3 right, more: the
// wheel), the server's time of it in ms, and the icon's place on the screen.
struct IconPress {
    uint8_t button = 0;
    uint32_t time = 0;
    QRect icon;
};

// The mouse message of a press on the clock's own icon, as the tray's messages run: a left
// press; a second left press within the double-click time of the first is the second press of a
// double click instead (the third starts anew); a right press; a middle press. 0 for none (the
// wheel).
class IconPresses {
public:
    explicit IconPresses(uint32_t doubleClickMs) : doubleClickMs_(doubleClickMs) {}
    uint32_t press(uint8_t button, uint32_t time);

private:
    uint32_t doubleClickMs_;
    std::optional<uint32_t> lastLeft_;  // a left press that may begin a double click
};

// Where the clock's menu opens beside its icon (in screen pixels), within `area`, the screen's
// part that panels leave free: below the icon (below the panel it is on), its left edge at the
// icon's, where there is room below, else above it; shifted sideways to stay within the area.
QPoint menuBesideIcon(const QRect& icon, QSize menu, const QRect& area);

// The clock's own icon, docked in the tray; it leaves the tray when destroyed.
class DockedIcon {
public:
    virtual ~DockedIcon() = default;
};

// The tray hosts of the session, as far as the tray asks after them.
class TrayHosts {
public:
    virtual ~TrayHosts() = default;
    // A StatusNotifierWatcher runs and a host has registered with it.
    virtual bool statusNotifierHost() = 0;
    // An XEmbed tray manager owns the screen's tray selection.
    virtual bool xembedTray() = 0;
    // The StatusNotifierWatcher is GNOME Shell's own (its AppIndicator extension).
    virtual bool shellWatcher() { return false; }
    // Docks an icon of the clock's own in the XEmbed tray: `icon` drawn at the size the tray
    // gives it, `tip` its title; `pressed` is called from the event loop for each press on it.
    // Null where there is no X tray.
    virtual std::unique_ptr<DockedIcon> dock(const QIcon& /*icon*/, const QString& /*tip*/,
                                             std::function<void(const IconPress&)> /*pressed*/) {
        return nullptr;
    }
    // From now until stopWatching, `started` is called from the event loop whenever a host
    // may have started: a watcher appeared, a host registered with it, a tray manager took
    // the selection.
    virtual void watch(std::function<void()> started) = 0;
    virtual void stopWatching() = 0;
    // Sends what was asked of the display now (the icon's removal, before the program ends).
    virtual void flush() = 0;
    // From now until called with null, `forgotten` is called from the event loop when the
    // StatusNotifierWatcher lists no item of this program (a watcher may forget a living item).
    virtual void keepItemRegistered(std::function<void()> /*forgotten*/) {}
};

// OwnXEmbed: an XEmbed icon of the clock's own (DockedIcon), where Qt's would be a
// StatusNotifierItem.
enum class TrayKind { None, StatusNotifier, XEmbed, OwnXEmbed };

// The kind of icon to make with these hosts running: a host that draws the menu itself first,
// unless that host is GNOME Shell's, which opens the menu on a left press, and its XEmbed tray
// runs; None: wait for one.
TrayKind trayKindFor(bool statusNotifierHost, bool xembedTray, bool shellWatcher = false);

class Tray {
public:
    // What the tray asks of the clock and tells it.
    struct Clock {
        std::function<const MenuItem*()> menu;           // the tray menu's tree as it stands
        std::function<void(uint32_t message)> pressed;   // a press on the icon (mouseMessage)
        std::function<void(const std::string&)> chosen;  // an item of the host's menu chosen
    };
    Tray(std::unique_ptr<TrayHosts> hosts, Clock clock);
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Shell_NotifyIconA's NIM_ADD and NIM_DELETE for the one icon of a window and id; `icon` is
    // the image of the record's hIcon (null when it names none). 1 when done: an add made while
    // no host runs answers 0, as a shell not ready does, and its icon comes when a host starts.
    int32_t notify(uint32_t message, const NotifyIconData& nid, const QIcon& icon);
    // The exported menu, where there is one, shows the clock's tree as it stands.
    void syncMenu();

    // The icon's kind; None while there is none, or it waits for a host.
    TrayKind kind() const { return icon_ || docked_ ? kind_ : TrayKind::None; }
    bool waiting() const { return pending_.has_value(); }
    QSystemTrayIcon* icon() { return icon_.get(); }
    TrayMenu* menu() { return menu_.get(); }
    // Where a menu of `size` opens while the clock handles a right press on its own icon:
    // beside the icon, on the icon's screen; nullopt otherwise (the menu opens at the pointer).
    std::optional<QPoint> menuPlace(QSize size) const;

private:
    struct Pending {
        NotifyIconData nid;
        QIcon icon;
    };
    TrayKind kindNow();
    void make(const NotifyIconData& nid, const QIcon& icon, TrayKind kind);
    void hostStarted();
    void forgotten();
    void pressed(const IconPress& p);
    static bool sameIcon(const NotifyIconData& a, const NotifyIconData& b);

    std::unique_ptr<TrayHosts> hosts_;
    Clock clock_;
    std::optional<Pending> pending_;  // added while no host ran
    NotifyIconData nid_;              // what the icon was added with
    TrayKind kind_ = TrayKind::None;
    std::unique_ptr<TrayMenu> menu_;  // on a StatusNotifierItem host; outlives the icon
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<DockedIcon> docked_;  // OwnXEmbed
    std::unique_ptr<IconPresses> presses_;
    std::optional<QRect> menuBeside_;  // while a right press on the docked icon is handled
};

}  // namespace tw::qt
