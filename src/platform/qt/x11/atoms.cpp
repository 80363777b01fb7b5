// The backend's X atoms.
#include "platform/qt/x11/atoms.h"

#include <cstdlib>

namespace tw::qt {

namespace {

// Turns atom names into the server's numbers, either one at a time or as a whole table. The names
// stand in the order of the Atom enum, which indexes both this array and atoms_, so a new atom
// needs its name at the same position. ask() only sends a request and answer() waits for its
// reply.
constexpr std::array<std::string_view, static_cast<size_t>(Atom::Count)> kNames = {
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_STATE_STICKY",
    "_NET_WM_DESKTOP",
    "WM_PROTOCOLS",
    "WM_TAKE_FOCUS",
    "MANAGER",
    "_NET_SYSTEM_TRAY_OPCODE",
    "_NET_SYSTEM_TRAY_VISUAL",
    "_XEMBED_INFO",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_PID",
};

xcb_intern_atom_cookie_t ask(xcb_connection_t* c, std::string_view name, bool onlyIfExists) {
    return xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<uint16_t>(name.size()), name.data());
}

xcb_atom_t answer(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
    if (r == nullptr) return XCB_NONE;
    const xcb_atom_t atom = r->atom;
    std::free(r);
    return atom;
}

}  // namespace

std::string_view atomName(Atom a) { return kNames[static_cast<size_t>(a)]; }

xcb_atom_t internAtom(xcb_connection_t* c, std::string_view name, bool onlyIfExists) {
    return answer(c, ask(c, name, onlyIfExists));
}

Atoms::Atoms(xcb_connection_t* c) {
    std::array<xcb_intern_atom_cookie_t, static_cast<size_t>(Atom::Count)> cookies{};
    // All requests go out before the first reply is awaited; asking and answering in one loop
    // would cost a round trip for each name. A failed answer leaves XCB_NONE in its place.
    for (size_t i = 0; i < cookies.size(); ++i) cookies[i] = ask(c, kNames[i], false);
    for (size_t i = 0; i < cookies.size(); ++i) atoms_[i] = answer(c, cookies[i]);
}

}  // namespace tw::qt
