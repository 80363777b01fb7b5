// The clock window as an X11 client: on an X11 desktop, and on a Wayland session's Xwayland
// (wayland/xwayland.h has what differs there). No X types here: the sessions are made by
// openX11Session and spoken to through ClockSession alone.
#pragma once

#include <memory>

#include "platform/qt/clocksession.h"

namespace tw::qt {

class PointerQuery;

// The X11 session on Qt's X connection; null when Qt runs on another platform (the query is then
// left alone). xwayland: the clock through a Wayland session's Xwayland.
std::unique_ptr<ClockSession> openX11Session(std::unique_ptr<PointerQuery>& pointerQuery, bool xwayland);

}  // namespace tw::qt
