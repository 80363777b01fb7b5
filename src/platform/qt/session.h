// Which kind of desktop session the clock runs in. On a Wayland session the clock is an X11
// client of the session's Xwayland, which knows the pointer only while it is over an X11 window:
// the backend then keeps the clock mapped while it hides (see xwayland.h).
#pragma once

#include <string>

namespace tw::qt {

enum class Session { X11, Wayland };

struct SessionChoice {
    Session session = Session::X11;
    std::string warning;  // a TARNWELL_SESSION value that was not understood; empty when none
};

// TARNWELL_SESSION ("x11" or "wayland", any case) decides when it is set; else XDG_SESSION_TYPE
// when it says "x11" or "wayland"; else a set WAYLAND_DISPLAY means Wayland. Null arguments are
// unset variables; an empty value counts as unset.
SessionChoice chooseSession(const char* tarnwellSession, const char* xdgSessionType, const char* waylandDisplay);

// The same from the program's environment.
SessionChoice sessionFromEnvironment();

}  // namespace tw::qt
