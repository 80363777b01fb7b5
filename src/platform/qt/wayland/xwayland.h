// The clock as an X11 client of a Wayland session's Xwayland. Xwayland learns where the pointer
// is only while it is over one of its own windows: once the pointer has gone on to a Wayland
// window, a pointer query keeps answering the last place seen over an X11 window (and before the
// pointer first came to one, the middle of the screen). A clock that unmapped itself under the
// pointer would find the pointer in its hide zone for good. So there the clock hides by showing
// nothing while it stays mapped (its window has an alpha channel, which also makes it round: the
// compositor leaves the X11 shape alone), and takes the pointer as over its window only from its
// own motion events there until the pointer leaves it: a window mapped under Xwayland's stale
// pointer is entered without any. While the pointer is not over the window, a query that puts
// it inside the window is answered with a place just outside.
//
// Some compositors (GNOME's mutter) do tell Xwayland that the pointer left the window for a
// Wayland window or the desktop, and Xwayland still reports no leaving to the window. So the
// pointer is taken as over the window only while its motion there keeps coming: after kQuiet
// without any the clock comes back, and the next motion over it hides it again at once. (A
// pointer resting on the hidden clock for that long sees it come back under it.)
#pragma once

#include <QAbstractNativeEventFilter>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>

#include "platform/qt/timers.h"
#include "platform/qt/x11/pointer.h"

namespace tw::qt {

class XwaylandPointer final : public QAbstractNativeEventFilter {
public:
    // window: the clock's X11 window, on Qt's connection; xinputOpcode: XInput's major opcode
    // there (0: none), whose crossing events count like the core ones.
    XwaylandPointer(xcb_window_t window, uint8_t xinputOpcode, TickClock& clock = TickClock::system());
    ~XwaylandPointer() override;
    XwaylandPointer(const XwaylandPointer&) = delete;
    XwaylandPointer& operator=(const XwaylandPointer&) = delete;

    // How long the pointer is taken as over the window after its last motion there.
    static constexpr int64_t kQuiet = 500;  // ms

    // The pointer moved over the clock's window within kQuiet and has not left it since.
    bool over() const { return over_ && clock_.monotonicMs() - lastMotionMs_ < kQuiet; }
    // The window was unmapped: no surface of it is under the pointer any more.
    void unmapped() { over_ = false; }

    // A pointer sample as the tick takes it: inside `window` (root coordinates) while the
    // pointer is not over it, it is where Xwayland last saw it, so it goes to the column left of
    // the window, outside every hide zone of a clock standing there.
    static Pointer corrected(Pointer p, bool over, const QRect& window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // The pointer left the window: mode as XCB_NOTIFY_MODE_*.
    void left(uint8_t mode);
    void moved();

    xcb_window_t window_;
    uint8_t xinputOpcode_;
    TickClock& clock_;
    bool over_ = false;
    int64_t lastMotionMs_ = 0;
};

}  // namespace tw::qt
