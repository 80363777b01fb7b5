// Which kind of desktop session the clock runs in. On a Wayland session the clock is a layer
// surface where the compositor offers the layer shell (layershell.h), else an X11 client of the
// session's Xwayland, which knows the pointer only while it is over an X11 window: the backend
// then keeps the clock mapped while it hides (xwayland.h).
#pragma once

#include <string>

namespace tw::qt {

enum class Session {
    X11,       // an X11 desktop
    Wayland,   // a Wayland session: the layer shell where offered, else Xwayland
    Xwayland,  // a Wayland session, the clock through Xwayland even where the layer shell is offered
};

struct SessionChoice {
    Session session = Session::X11;
    std::string warning;  // a TARNWELL_SESSION value that was not understood; empty when none
};

// TARNWELL_SESSION ("x11", "wayland" or "xwayland", any case) decides when it is set; else XDG_SESSION_TYPE
// when it says "x11" or "wayland"; else a set WAYLAND_DISPLAY means Wayland. Null arguments are
// unset variables; an empty value counts as unset.
SessionChoice chooseSession(const char* tarnwellSession, const char* xdgSessionType, const char* waylandDisplay);

// The same from the program's environment.
SessionChoice sessionFromEnvironment();

}  // namespace tw::qt
