// A clear window over the whole screen while a menu is open, for a compositor whose X11 window
// manager the clock bypasses (weston): Xwayland hears nothing of a click on a Wayland window or
// the desktop, so the menu's grab would never see one. The shield bypasses the window manager too
// (no frame, no focus taken from the user's window), stands below the menu opened after it and
// above the other windows, and takes every press outside the menu, which closes the menu as a
// press elsewhere does, choosing nothing. It shows nothing. (Escape still goes to the window
// that has the keyboard: that compositor gives an X11 client keys only through a window its
// window manager has.)
#pragma once

#include <QRect>
#include <QWidget>

namespace tw::qt {

class MenuShield final : public QWidget {
public:
    // Shown at once over `screen` (root coordinates: every output), before the menu opens.
    explicit MenuShield(const QRect& screen);
};

}  // namespace tw::qt
