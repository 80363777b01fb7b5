// Follows the crossings of the clock's window under Xwayland.
#include "platform/qt/wayland/xwayland.h"

#include <QCoreApplication>

#include "platform/qt/platform.h"
#include "platform/qt/window.h"

#include <xcb/xinput.h>  // its events' layouts; the library is not linked

namespace tw::qt {

XwaylandPointer::XwaylandPointer(xcb_window_t window, uint8_t xinputOpcode, TickClock& clock)
    : window_(window), xinputOpcode_(xinputOpcode), clock_(clock) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XwaylandPointer::~XwaylandPointer() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

Pointer XwaylandPointer::corrected(Pointer p, bool over, const QRect& window) {
    if (!over && window.contains(p.x, p.y)) p.x = window.left() - 1;
    return p;
}

void XwaylandPointer::moved() {
    over_ = true;
    lastMotionMs_ = clock_.monotonicMs();
}

void XwaylandPointer::left(uint8_t mode) {
    // A grab moves the events, not the pointer: it is where it was.
    if (mode == XCB_NOTIFY_MODE_NORMAL || mode == XCB_NOTIFY_MODE_UNGRAB) over_ = false;
}

bool XwaylandPointer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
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
            if (xinputOpcode_ == 0 || ge->extension != xinputOpcode_) break;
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

// ---- the clock window's part ----

bool QtPlatform::hideSeeThrough() {
    // Unmapped under the pointer, the window would leave Xwayland's pointer in the hide zone.
    if (!xwayland_ || !form_ || !form_->isVisible() || !xwayland_->over()) return false;
    form_->setSeeThrough(true);
    return true;
}

QRect QtPlatform::xwaylandFormRect() const {
    QRect r = form_->geometry();
    // Asked only while the pointer is away from the window, when ticks are few.
    if (!xwayland_->over())
        if (const auto at = x11_->rootPosition(*form_)) r.moveTo(*at);
    return r;
}

QRect QtPlatform::xwaylandArea() const {
    // Until the pointer is seen over the window, Xwayland's answer is no place of ours: neither
    // the window where the X server has it nor the hide zone, which differ until the compositor's
    // placement is reported (a zone taken from a stale pointer unmaps the window for good).
    QRect area = xwaylandFormRect();
    if (events_)
        if (const std::optional<TickWatch> zone = events_->Timer1_Watch())
            area |= QRect(QPoint(zone->left, zone->top), QPoint(zone->right, zone->bottom));
    return area;
}

std::optional<TickWatch> QtPlatform::watch(const FormEvents& events) const {
    if (xwayland_ && !xwayland_->over()) return std::nullopt;
    return events.Timer1_Watch();
}

void QtPlatform::settleSeeThrough() {
    // Hidden by the hide toggle rather than by the pointer: once the pointer is gone, nothing
    // needs the window's crossings until it is shown again.
    if (!xwayland_ || !form_ || !form_->seeThrough() || xwayland_->over()) return;
    form_->hide();
    form_->setSeeThrough(false);
    xwayland_->unmapped();
}

}  // namespace tw::qt
