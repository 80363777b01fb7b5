// Which tray hosts run on the session bus, and word when one starts: a StatusNotifierWatcher
// with a host registered, where the icon speaks StatusNotifierItem. The X tray (XEmbed) is the
// X11 session's part (x11/xembedhost.h).
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/qt/tray.h"

namespace tw::qt {

class X11;

// A StatusNotifierWatcher is on the session bus and a host has registered with it.
bool statusNotifierHostRegistered();

// The StatusNotifierWatcher on the session bus is GNOME Shell's: the connection that owns the
// watcher's name owns org.gnome.Shell too (the extension runs inside the shell).
bool shellOwnsWatcher();

// A watcher's RegisteredStatusNotifierItems holds an item of the process `pid`: an entry
// "service", "service/path" or "service@path" whose service `pidOf` finds in that process (0: none).
bool itemListed(const QStringList& registered, const std::function<quint64(const QString&)>& pidOf, quint64 pid);

// The hosts on the session bus alone: no X tray.
class BusTrayHosts : public TrayHosts {
public:
    BusTrayHosts();
    ~BusTrayHosts() override;
    bool statusNotifierHost() override { return statusNotifierHostRegistered(); }
    bool xembedTray() override { return false; }
    bool shellWatcher() override { return shellOwnsWatcher(); }
    // Started when a watcher's name appears on the session bus or a host registers with it.
    void watch(std::function<void()> started) override;
    void stopWatching() override;
    void flush() override {}
    // Watches the watcher's word of an item gone (and of a host registered): once that has
    // settled, the list is read once, and `forgotten` called if it holds no item of ours.
    void keepItemRegistered(std::function<void()> forgotten) override;

protected:
    // Calls the watch's `started` from the event loop, once the event that told of a host is
    // handled; nothing once the watch stopped.
    void tell();

private:
    class Watch;
    class Keeper;
    std::unique_ptr<Watch> watch_;
    std::unique_ptr<Keeper> keeper_;
};

// The tray hosts of the session: with the X tray where Qt runs on X11 (x11: Qt's X connection,
// else null; x11/xembedhost.cpp).
std::unique_ptr<TrayHosts> trayHosts(const X11* x11);

}  // namespace tw::qt
