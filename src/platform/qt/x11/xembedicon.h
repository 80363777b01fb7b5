// The clock's own XEmbed tray icon: a small window of Qt's X connection, docked in the tray of
// the manager that owns the screen's tray selection (_NET_SYSTEM_TRAY_OPCODE's
// SYSTEM_TRAY_REQUEST_DOCK), painted at the size the tray gives it, of the visual the tray asks
// for (_NET_SYSTEM_TRAY_VISUAL) where it names one of 32 bits, else over the tray's own
// background. A press on it is reported with the window's place on the screen; a tray manager
// that takes the selection anew (GNOME Shell turns its extensions off while the screen is locked,
// and on again) docks it again.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

#include "platform/qt/tray.h"
#include "platform/qt/x11/atoms.h"

namespace tw::qt {

class XEmbedIcon final : public DockedIcon, public QAbstractNativeEventFilter {
public:
    // Null when no tray manager owns `selection` (the screen's _NET_SYSTEM_TRAY_S<n>).
    static std::unique_ptr<XEmbedIcon> dock(xcb_connection_t* c, xcb_window_t root, xcb_atom_t selection,
                                            const QIcon& icon, const QString& tip,
                                            std::function<void(const IconPress&)> pressed);
    ~XEmbedIcon() override;
    XEmbedIcon(const XEmbedIcon&) = delete;
    XEmbedIcon& operator=(const XEmbedIcon&) = delete;

    xcb_window_t window() const { return window_; }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    XEmbedIcon(xcb_connection_t* c, xcb_window_t root, xcb_atom_t selection, const QIcon& icon,
               std::function<void(const IconPress&)> pressed);
    // Makes the window, of the visual the tray of `owner` asks for, and names it.
    void create(xcb_window_t owner, const QString& tip);
    // Asks the tray manager `owner` to dock the window.
    void requestDock(xcb_window_t owner);
    xcb_window_t trayOwner() const;
    void paint();
    // The window's place and size on the screen, as the server has it now.
    QRect rootGeometry() const;

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t selection_;
    QIcon icon_;
    std::function<void(const IconPress&)> pressed_;
    Atoms atoms_;
    xcb_atom_t manager_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    xcb_colormap_t colormap_ = XCB_NONE;
    uint8_t depth_ = 0;  // 32: the tray's ARGB visual; else the root's, over the tray's background
    int width_ = 16, height_ = 16;
    QObject context_;  // the presses posted to the event loop go with the icon
};

}  // namespace tw::qt
