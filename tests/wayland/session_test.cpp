// The session kind the Linux program takes from its environment.
#include "platform/qt/session.h"

#include <gtest/gtest.h>

namespace tw::qt {
namespace {

// One row holds the three values handed to chooseSession and what it must answer. A row that warns
// needs a tarnwellSession that is not null, because the test searches the warning for that text.
struct Case {
    const char* what;
    const char* tarnwellSession;  // null: unset
    const char* xdgSessionType;
    const char* waylandDisplay;
    Session expected;
    bool warns;
};

// The rows fix an order of precedence: an override that is understood, then a session type of
// wayland or x11, then whether a display is named, and X11 when nothing decides. Capitals in the
// first two are accepted. So "native" with the session type "wayland" falls through to the session
// type and gives Wayland, with a warning.
const Case kCases[] = {
    {"nothing set: an X11 desktop", nullptr, nullptr, nullptr, Session::X11, false},
    {"a Wayland display alone", nullptr, nullptr, "wayland-0", Session::Wayland, false},
    {"an empty Wayland display is unset", nullptr, nullptr, "", Session::X11, false},
    {"the session says wayland", nullptr, "wayland", nullptr, Session::Wayland, false},
    {"the session says x11 over a Wayland display", nullptr, "x11", "wayland-0", Session::X11, false},
    {"a session type of neither kind: the display decides", nullptr, "tty", "wayland-1", Session::Wayland, false},
    {"a session type of neither kind, no display", nullptr, "tty", nullptr, Session::X11, false},
    {"the session type in capitals", nullptr, "Wayland", nullptr, Session::Wayland, false},
    {"the user's override beats the session", "x11", "wayland", "wayland-0", Session::X11, false},
    {"the override asks for wayland on X11", "wayland", "x11", nullptr, Session::Wayland, false},
    {"the override in capitals", "WAYLAND", nullptr, nullptr, Session::Wayland, false},
    {"an empty override is unset", "", "wayland", nullptr, Session::Wayland, false},
    {"the override asks for Xwayland", "xwayland", "wayland", "wayland-0", Session::Xwayland, false},
    {"Xwayland asked for on X11", "XWayland", "x11", nullptr, Session::Xwayland, false},
    {"an override not understood: warned, the session decides", "native", "wayland", nullptr, Session::Wayland, true},
    {"an override not understood on X11", "auto", nullptr, nullptr, Session::X11, true},
};

TEST(SessionChoice, FromTheEnvironment) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const SessionChoice choice = chooseSession(c.tarnwellSession, c.xdgSessionType, c.waylandDisplay);
        EXPECT_EQ(choice.session, c.expected);
        // Checked both ways, so an empty override or the session type "tty" fails its row if it
        // draws a warning.
        EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
        if (c.warns) {
            EXPECT_NE(choice.warning.find(c.tarnwellSession), std::string::npos) << choice.warning;
        }
    }
}

}  // namespace
}  // namespace tw::qt
