// The tray icon: Shell_NotifyIconA on a QSystemTrayIcon, StatusNotifierItem where a watcher with
// a host runs (the clock's menu exported with it, which the host draws), XEmbed otherwise (the
// clock opens its own menu on the right press). The icon's presses reach the clock as the mouse
// messages its tray callback reads. Qt docks the icon again when an XEmbed tray manager restarts
// and registers it again with a restarted watcher, but picks its kind once, when the first icon
// is made; so where no host runs at NIM_ADD, the icon waits and is made once one starts, of
// whichever kind runs then.
#pragma once

#include <QIcon>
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

// The tray hosts of the session, as far as the tray asks after them.
class TrayHosts {
public:
    virtual ~TrayHosts() = default;
    // A StatusNotifierWatcher runs and a host has registered with it.
    virtual bool statusNotifierHost() = 0;
    // An XEmbed tray manager owns the screen's tray selection.
    virtual bool xembedTray() = 0;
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

enum class TrayKind { None, StatusNotifier, XEmbed };

// The kind of icon to make with these hosts running: a host that draws the menu itself first;
// None: wait for one.
TrayKind trayKindFor(bool statusNotifierHost, bool xembedTray);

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
    TrayKind kind() const { return icon_ ? kind_ : TrayKind::None; }
    bool waiting() const { return pending_.has_value(); }
    QSystemTrayIcon* icon() { return icon_.get(); }
    TrayMenu* menu() { return menu_.get(); }

private:
    struct Pending {
        NotifyIconData nid;
        QIcon icon;
    };
    void make(const NotifyIconData& nid, const QIcon& icon, TrayKind kind);
    void hostStarted();
    void forgotten();
    static bool sameIcon(const NotifyIconData& a, const NotifyIconData& b);

    std::unique_ptr<TrayHosts> hosts_;
    Clock clock_;
    std::optional<Pending> pending_;  // added while no host ran
    NotifyIconData nid_;              // what the icon was added with
    TrayKind kind_ = TrayKind::None;
    std::unique_ptr<TrayMenu> menu_;  // on a StatusNotifierItem host; outlives the icon
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace tw::qt
