// The session kind from the environment: the user's override, then what the session says of itself.
#include "platform/qt/session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tw::qt {

namespace {

std::string lower(const char* text) {
    // A null pointer would be undefined behaviour in the std::string constructor, so an unset
    // variable becomes empty text, which matches none of the session names.
    std::string s = text != nullptr ? text : "";
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which is undefined.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool set(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

SessionChoice chooseSession(const char* tarnwellSession, const char* xdgSessionType, const char* waylandDisplay) {
    SessionChoice choice;
    if (set(tarnwellSession)) {
        const std::string asked = lower(tarnwellSession);
        if (asked == "x11") return {Session::X11, {}};
        if (asked == "wayland") return {Session::Wayland, {}};
        if (asked == "xwayland") return {Session::Xwayland, {}};
        // No return here: the warning quotes the value as typed, and the choice goes on below, so
        // "kde" with XDG_SESSION_TYPE "x11" gives X11 plus the warning.
        choice.warning = "TARNWELL_SESSION is \"" + std::string(tarnwellSession) +
                         "\", not \"x11\", \"wayland\" or \"xwayland\": the session decides";
    }
    const std::string type = lower(xdgSessionType);
    // "x11" wins even when WAYLAND_DISPLAY is set; another type, such as "tty", leaves it to that
    // variable. Xwayland comes only from the override.
    if (type == "x11") choice.session = Session::X11;
    else if (type == "wayland") choice.session = Session::Wayland;
    else choice.session = set(waylandDisplay) ? Session::Wayland : Session::X11;
    return choice;
}

SessionChoice sessionFromEnvironment() {
    return chooseSession(std::getenv("TARNWELL_SESSION"), std::getenv("XDG_SESSION_TYPE"),
                         std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace tw::qt
