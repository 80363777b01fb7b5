// Whether the pointer is over the clock's window, from the window's own motion and crossing
// events on Qt's connection: under Xwayland (wayland/xwayland.h) a window mapped under
// Xwayland's stale pointer is entered without any motion, so the pointer counts as over it only
// from its own motion there until it leaves.
#pragma once

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <functional>

namespace tw::qt {

class Crossings final : public QAbstractNativeEventFilter {
public:
    // window: the clock's X11 window, on Qt's connection; xinputOpcode: XInput's major opcode
    // there, asked at each event (0: none), whose crossing events count like the core ones.
    Crossings(xcb_window_t window, std::function<uint8_t()> xinputOpcode);
    ~Crossings() override;
    Crossings(const Crossings&) = delete;
    Crossings& operator=(const Crossings&) = delete;

    // The pointer moved over the clock's window and has not left it since.
    bool over() const { return over_; }
    // The window was unmapped: no surface of it is under the pointer any more.
    void unmapped() { over_ = false; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // The pointer left the window: mode as XCB_NOTIFY_MODE_*.
    void left(uint8_t mode);

    xcb_window_t window_;
    std::function<uint8_t()> xinputOpcode_;
    bool over_ = false;
};

}  // namespace tw::qt
