// The clock as an X11 client of a Wayland session's Xwayland, and the corrections that path
// needs. Xwayland learns where the pointer is only while it is over one of its own windows: once
// the pointer has gone on to a Wayland window, a pointer query keeps answering the last place
// seen over an X11 window (and before the pointer first came to one, the middle of the screen).
// A clock that unmapped itself under the pointer would find the pointer in its hide zone for
// good. So there the clock hides by showing nothing while it stays mapped (its window has an
// alpha channel, which also makes it round: the compositor leaves the X11 shape alone), and
// takes the pointer as over its window only from its own motion events there until the pointer
// leaves it (x11/crossings.h). While the pointer is not over the window, a query that puts it
// inside the window is answered with a place just outside. The session itself, an X11 client,
// is in x11/x11session.cpp.
#pragma once

#include <QRect>
#include <QWidget>

#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "platform/qt/clocksession.h"

namespace tw::qt::xwayland {

// Where a pointer Xwayland has not seen over the window is not taken to be: the window (root
// coordinates) and the hide zone, which differ until the compositor's placement is reported (a
// zone taken from a stale pointer unmaps the window for good).
QRect staleArea(const QRect& window, const std::optional<TickWatch>& zone);

// A pointer sample as the tick takes it: inside `area` while the pointer is not over the
// window, it is where Xwayland last saw it, so it goes to the column left of the area, outside
// every hide zone of a clock standing there.
Pointer corrected(Pointer p, bool over, const QRect& area);

// What a hide does: under the pointer the window stays mapped and shows nothing (see-through);
// elsewhere it is unmapped.
enum class Hide { SeeThrough, Unmap };
Hide hideFor(bool over);

// After a tick: a see-through window the pointer has left (hidden by the hide toggle rather
// than by the pointer) is unmapped, since nothing needs its crossings until it shows again.
bool unmapAfterTick(bool seeThrough, bool over);

// Whether the clock's window bypasses the compositor's X11 window manager from its creation
// (override-redirect), by the name that window manager gives itself. weston's frames every
// window it manages with a square drop shadow, places it itself and keeps no window above
// another; a window that bypasses it is shown as it is, where it stands on the X screen, above
// the compositor's ordinary windows. The others keep the clock round and at its place.
bool bypassesManager(std::string_view managerName);

// While a menu of the program is open: a clear window over the whole X screen. The compositor
// tells Xwayland nothing of a press outside its windows (on a Wayland window or the empty
// desktop), and a click on the desktop moves no focus either; over the shield every press is the
// X server's and goes to the open menu, as Qt gives a menu every press while it is open (one on
// the menu's items chooses, one elsewhere closes the menus). It takes no focus and shows nothing;
// it is gone with the menus.
class MenuShield final : public QWidget {
public:
    // area: the X screen, in Qt's coordinates.
    explicit MenuShield(const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tw::qt::xwayland
