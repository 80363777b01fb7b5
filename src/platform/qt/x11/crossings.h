// Whether the pointer is over the clock's window, from the window's own motion and crossing
// events on Qt's connection: under Xwayland (wayland/xwayland.h) a window mapped under
// Xwayland's stale pointer is entered without any motion, so the pointer counts as over it only
// from its own motion there until it leaves.
//
// Some compositors (GNOME's mutter) tell Xwayland that the pointer left the window for a Wayland
// window or the desktop, and Xwayland still reports no leaving to the window. So the pointer
// counts as over the window only while its motion there keeps coming: after kQuiet without any
// the clock comes back, and the next motion over it hides it again at once. (A pointer resting on
// the hidden clock for that long sees it come back under it.)
#pragma once

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>

#include "platform/qt/timers.h"

namespace tw::qt {

class Crossings final : public QAbstractNativeEventFilter {
public:
    // window: the clock's X11 window, on Qt's connection; xinputOpcode: XInput's major opcode
    // there, asked at each event (0: none), whose crossing events count like the core ones.
    Crossings(xcb_window_t window, std::function<uint8_t()> xinputOpcode, TickClock& clock = TickClock::system());
    ~Crossings() override;
    Crossings(const Crossings&) = delete;
    Crossings& operator=(const Crossings&) = delete;

    // How long the pointer counts as over the window after its last motion there.
    static constexpr int64_t kQuiet = 500;  // ms

    // The pointer moved over the clock's window within kQuiet and has not left it since.
    bool over() const { return over_ && clock_.monotonicMs() - lastMotionMs_ < kQuiet; }
    // The window was unmapped: no surface of it is under the pointer any more.
    void unmapped() { over_ = false; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // The pointer left the window: mode as XCB_NOTIFY_MODE_*.
    void left(uint8_t mode);
    void moved();

    xcb_window_t window_;
    std::function<uint8_t()> xinputOpcode_;
    TickClock& clock_;
    bool over_ = false;
    int64_t lastMotionMs_ = 0;
};

}  // namespace tw::qt
