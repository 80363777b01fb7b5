// Whether a session bus can be found without starting one: the program leaves D-Bus out of Qt
// when none can, so that no bus is started only to find no one on it.
#pragma once

#include <xcb/xcb.h>

namespace tw::qt {

// True when D-Bus, given no address, finds a session bus without starting one: a socket at
// $XDG_RUNTIME_DIR/bus, or a bus that an earlier program started for this X display (the owner
// of its selection). An accessibility bus announced on the root window counts as well: it is
// reached by way of the session bus.
// c may be null (no X display).
bool sessionBusFindable(xcb_connection_t* c, int screen);

}  // namespace tw::qt
