// What differs between the kinds of desktop session the clock runs in (session.h names them):
// the clock window's place, its show and hide, its shape, staying above, the placement requests,
// the pointer and Ctrl. The hub (QtPlatform) speaks to one ClockSession and never asks which
// kind it is: x11/ has the X11 desktop and the Xwayland path, wayland/ the layer surface,
// plainsession.h Qt's own view where Qt runs on neither; openClockSession picks one.
#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/session.h"
#include "platform/surface.h"

class QWidget;

namespace tw::qt {

class ClockWindow;
class PointerQuery;
class TickInput;
class X11;

// The pointer as the tick and the drag read it: where it is (root or output pixels), whether a
// Ctrl key is held and whether the left button is down.
struct Pointer {
    int32_t x = 0, y = 0;
    bool ctrl = false, left = false;
    bool operator==(const Pointer&) const = default;
};

// What a session tells the hub.
struct SessionHost {
    // Pointer or keyboard input of the session's own surface: the tick reads anew, the drag follows.
    std::function<void()> input;
    // A press on the face (Button 1 left, 2 right, 4 middle; Ctrl as 2 in shift; face pixels),
    // where the session's surface is not the clock window's widget.
    std::function<void(int16_t button, int16_t shift, int x, int y)> press;
    // The hide zone as the core has it now; nullopt before it has one.
    std::function<std::optional<TickWatch>()> zone;
    // The session's own scale (surfaceScale) changed: the clock draws itself anew at it.
    std::function<void()> scaleChanged;
};

class ClockSession {
public:
    virtual ~ClockSession() = default;

    // Binds the session to the clock window, before the window is created natively; the window
    // exists natively (winId) when this returns.
    virtual void attach(ClockWindow& window, SessionHost host) = 0;
    // The input events that say when to tick; null: Timer1 polls.
    virtual TickInput* tickInput() = 0;
    // Qt's X connection, where the tray speaks XEmbed; null off X11.
    virtual const X11* x11() const { return nullptr; }
    // Whether the window's pixels are the X screen's, so that the clock draws itself at the
    // desktop's scale there (qt/scale.h); the layer surface's buffer keeps the 1x size.
    virtual bool screenPixels() const { return x11() != nullptr; }
    // The scale of a session whose surface has one of its own (the layer surface's buffer
    // scale): its places, pointer and presses are then in device pixels, the surface's times it.
    virtual std::optional<double> surfaceScale() const { return std::nullopt; }

    // The place the window asks for (its top-left corner), and asking for another.
    virtual QPoint askedPlace() const = 0;
    virtual void askPlace(QPoint at) = 0;
    // Where the window is as the server has it now; nullopt where that cannot be asked.
    virtual std::optional<QPoint> realPlace() const = 0;
    // The place Form1's Left and Top read: where a shown window really is, a hidden one where it
    // asks to be shown.
    virtual QPoint place() const = 0;
    // The window, shown, was found at `at`. AskedAgain: a window manager's placement moved the
    // newly shown window, and the session asked for its place once more; the hub reads the place
    // again once the window manager has had a moment to answer (answerDue). Awaiting: that request
    // is not answered yet, and `at` is a place on the way, none of the window's own. Settled: the
    // window's real place.
    enum class Placement { Settled, AskedAgain, Awaiting };
    virtual Placement placement(QPoint /*at*/) { return Placement::Settled; }
    // The window manager's moment to answer is over: where the window is now is its place.
    virtual void answerDue() {}

    // Shows the window (raised, above others); hides it; whether it shows the face now, and
    // whether it is on the screen at all (a window that shows nothing may be).
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool shows() const = 0;
    virtual bool mapped() const = 0;
    // SetWindowPos with HWND_TOPMOST: raises the window and keeps it above other windows;
    // wasMapped: it was on the screen before this call's show.
    virtual void keepAbove(bool wasMapped) = 0;
    // The disc: row spans in window pixels.
    virtual void setShape(const std::vector<QRect>& spans) = 0;
    // The finished face (86 x 86) onto the screen.
    virtual void showFace(const Surface& face) = 0;

    // Where a surface of the clock stays above the program's menus (the overlay layer), so that
    // a menu opens beside it; empty where menus open above the clock.
    virtual QRect aboveMenus() const { return {}; }

    // A pop-up menu of the program about to open, opened (its window is mapped), and closed again.
    virtual void menuOpening() {}
    virtual void menuOpened(QWidget& /*menu*/) {}
    virtual void menuClosed() {}

    // The pointer: sample is the tick's (it may reuse the last answer while no input came).
    virtual Pointer pointer(bool sample) = 0;
    // Ends any pointer grab of the program.
    virtual void releasePointer() {}
    // Sends what was asked of the display.
    virtual void flush() {}
    // After each tick.
    virtual void afterTick() {}
    // A window of the program other than the clock (the alarm dialog) is about to be shown: no
    // taskbar button, no pager entry.
    virtual void keepOffTaskbar(QWidget& /*w*/) {}
    // A box of the program that stays above all windows is shown (keep) or closed: where the
    // window manager does not keep windows above, the program does.
    virtual void keepWindowAbove(QWidget& /*w*/, bool /*keep*/) {}
    // The program unloads the window.
    virtual void unload() {}
};

// The session for `kind` that can run here: candidates are tried in order, each saying whether
// it can (the layer surface needs a compositor that offers it, the X11 ones Qt on xcb).
// pointerQuery: a connection of the tick's own to the display Qt uses, when Qt runs on X11.
std::unique_ptr<ClockSession> openClockSession(Session kind, std::unique_ptr<PointerQuery> pointerQuery);

}  // namespace tw::qt
