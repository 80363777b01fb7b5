// Follows the crossings of the clock's window.
#include "platform/qt/x11/crossings.h"

#include <QCoreApplication>

#include <xcb/xinput.h>  // its events' layouts; the library is not linked

namespace tw::qt {

// Listens to the application's native events to keep track of whether the pointer is over one
// window and when it last moved there. Motion sets over_ and the time, and a leave clears over_;
// both are recognised in core and in XInput form. The application object must exist before
// construction, and clock must outlive this object.
Crossings::Crossings(xcb_window_t window, std::function<uint8_t()> xinputOpcode, TickClock& clock)
    : window_(window), xinputOpcode_(std::move(xinputOpcode)), clock_(clock) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

Crossings::~Crossings() {
    // The application may already be gone at shutdown, and then there is nothing to unregister
    // from.
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void Crossings::moved() {
    over_ = true;
    lastMotionMs_ = clock_.monotonicMs();
}

void Crossings::left(uint8_t mode) {
    // A grab moves the events, not the pointer: it is where it was.
    if (mode == XCB_NOTIFY_MODE_NORMAL || mode == XCB_NOTIFY_MODE_UNGRAB) over_ = false;
}

bool Crossings::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    switch (e->response_type & 0x7f) {
        case XCB_MOTION_NOTIFY:
            if (static_cast<const xcb_motion_notify_event_t*>(message)->event == window_) moved();
            break;
        case XCB_LEAVE_NOTIFY: {
            const auto* c = static_cast<const xcb_leave_notify_event_t*>(message);
            if (c->event == window_) left(c->mode);
            break;
        }
        case XCB_GE_GENERIC: {
            const auto* ge = static_cast<const xcb_ge_generic_event_t*>(message);
            // Asked anew for each generic event, so an opcode that becomes known later is picked
            // up. Zero means none is known, and the extension check keeps other extensions' events
            // with the same type numbers out.
            const uint8_t opcode = xinputOpcode_();
            if (opcode == 0 || ge->extension != opcode) break;
            if (ge->event_type == XCB_INPUT_MOTION) {
                if (static_cast<const xcb_input_motion_event_t*>(message)->event == window_) moved();
            } else if (ge->event_type == XCB_INPUT_LEAVE) {
                const auto* c = static_cast<const xcb_input_leave_event_t*>(message);
                if (c->event == window_) left(c->mode);
            }
            break;
        }
        default: break;
    }
    return false;  // Qt handles every event as before
}

}  // namespace tw::qt
