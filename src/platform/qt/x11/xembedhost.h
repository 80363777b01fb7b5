// The tray hosts of an X11 session: those on the session bus, and the XEmbed tray manager that
// owns the screen's tray selection (_NET_SYSTEM_TRAY_S<n>) and announces itself on the root
// window (MANAGER).
#pragma once

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include "platform/qt/trayhost.h"

namespace tw::qt {

// An XEmbed tray manager owns the tray selection of the screen of `root`.
bool xembedTrayRunning(xcb_connection_t* c, xcb_window_t root);

class X11TrayHosts final : public BusTrayHosts, public QAbstractNativeEventFilter {
public:
    X11TrayHosts(xcb_connection_t* c, xcb_window_t root);
    ~X11TrayHosts() override;

    bool xembedTray() override { return xembedTrayRunning(c_, root_); }
    // Started as well when a tray manager announces itself.
    void watch(std::function<void()> started) override;
    void stopWatching() override;
    void flush() override { xcb_flush(c_); }
    // An icon of the clock's own (x11/xembedicon.h).
    std::unique_ptr<DockedIcon> dock(const QIcon& icon, const QString& tip,
                                     std::function<void(const IconPress&)> pressed) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t manager_ = XCB_NONE, selection_ = XCB_NONE;
    bool filtering_ = false;
};

}  // namespace tw::qt
