// Which kind of tray host runs, and word when one starts. Qt's tray icon speaks
// StatusNotifierItem when, at the moment the first icon is made, a StatusNotifierWatcher on the
// session bus has a host registered, and XEmbed otherwise, for the rest of the program's life; it
// docks again by itself in an XEmbed tray that starts later, and registers again with a watcher
// that restarts, but never takes up StatusNotifierItem later. So where no host runs yet, the icon
// is made only once one starts, of either kind.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QTimer>

#include <functional>

#include <xcb/xcb.h>

namespace tw::qt {

// A StatusNotifierWatcher is on the session bus and a host has registered with it.
bool statusNotifierHostRegistered();

// An XEmbed tray manager owns the tray selection of the screen of `root`.
bool xembedTrayRunning(xcb_connection_t* c, xcb_window_t root);

// Calls onStarted (from the event loop) when a tray host may have started: a watcher's name
// appears on the session bus, a host registers with it, or a tray manager announces itself on
// the root window (MANAGER).
class TrayHostWatch final : public QAbstractNativeEventFilter {
public:
    TrayHostWatch(xcb_connection_t* c, xcb_window_t root, std::function<void()> onStarted);
    ~TrayHostWatch() override;
    TrayHostWatch(const TrayHostWatch&) = delete;
    TrayHostWatch& operator=(const TrayHostWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* c_;
    xcb_atom_t manager_ = XCB_NONE, selection_ = XCB_NONE;
    QTimer started_;        // single shot: onStarted once the event that told of the host is handled
    QObject serviceWatch_;  // parent of the bus name watcher
};

}  // namespace tw::qt
