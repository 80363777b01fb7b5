// Where the window manager does not keep the clock above other windows (fvwm's default
// configuration reads neither _NET_WM_STATE_ABOVE nor the Motif decoration hints, and gives the
// clock a title bar), the clock's window bypasses the window manager (override-redirect:
// undecorated, at its place, on every workspace), and the program keeps its windows above the
// others itself: a connection of its own watches the root window's children, and when another
// client's top-level window is mapped or raised above one of the kept windows, the kept windows
// are raised again, each later one above the earlier ones (an alarm box above the clock). A
// window manager's frame around a kept window counts as the kept window.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace tw::qt {

// The window manager's word on a mapped window, read from the properties it keeps there: false
// when it dropped _NET_WM_STATE_ABOVE that the window asked for, or framed it with more than a
// thin border (a title bar) though the window asked for no decoration. nullopt: not managed yet
// (no _NET_FRAME_EXTENTS), or no window manager.
std::optional<bool> keepsAboveUndecorated(xcb_connection_t* c, xcb_window_t window);

class KeepAbove {
public:
    // A connection of its own to the display; nullptr when there is none.
    static std::unique_ptr<KeepAbove> open();
    ~KeepAbove();
    KeepAbove(const KeepAbove&) = delete;
    KeepAbove& operator=(const KeepAbove&) = delete;

    // Keeps `window` above the others from now on (above the windows kept before it); forget
    // ends that. Raises the kept windows at once.
    void keep(xcb_window_t window);
    void forget(xcb_window_t window);

    // The kept windows that `changed` (a top-level window that was mapped or restacked) now
    // stands above, given the root's children from bottom to top and the top-level window of
    // each kept window: those are raised again. Nothing when `changed` is one of the kept
    // top-levels.
    static bool covers(const std::vector<xcb_window_t>& stack, const std::vector<xcb_window_t>& keptTops,
                       xcb_window_t changed);

private:
    KeepAbove(xcb_connection_t* c, xcb_window_t root);
    void readEvents();
    void raiseKept();
    // The child of the root that holds `window` (itself, or a window manager's frame).
    xcb_window_t topLevel(xcb_window_t window) const;

    xcb_connection_t* c_;
    xcb_window_t root_;
    std::vector<xcb_window_t> kept_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tw::qt
