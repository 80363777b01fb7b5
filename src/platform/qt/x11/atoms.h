// The X atoms of the backend, in one table: the names the clock's window and the tray speak,
// interned on a connection in one round trip; and the one function that asks the server for an
// atom whose name is made at run time (a screen's tray selection, the user's bus selection) or
// that is only looked for (AT_SPI_BUS: interned only if some client made it).
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace tw::qt {

enum class Atom : size_t {
    NetWmState,             // _NET_WM_STATE: the window manager's states of a window
    NetWmStateAbove,        // ... above other windows
    NetWmStateSkipTaskbar,  // ... no taskbar button
    NetWmStateSkipPager,    // ... not in pagers
    NetWmStateSticky,       // ... on every workspace
    NetWmDesktop,           // _NET_WM_DESKTOP: the workspace of a window (0xFFFFFFFF: all)
    WmProtocols,            // WM_PROTOCOLS
    WmTakeFocus,            // WM_TAKE_FOCUS, which the clock's window leaves out
    Manager,                // MANAGER: a selection's new owner announces itself on the root
    NetSystemTrayOpcode,    // _NET_SYSTEM_TRAY_OPCODE: an icon's requests to the tray manager
    NetSystemTrayVisual,    // _NET_SYSTEM_TRAY_VISUAL: the visual the tray manager draws icons of
    XEmbedInfo,             // _XEMBED_INFO: an embedded window's version and whether it is mapped
    NetWmName,              // _NET_WM_NAME: a window's title (UTF8_STRING)
    Utf8String,             // UTF8_STRING
    NetWmPid,               // _NET_WM_PID: the process of a window
    Count
};

// The atom's name on the server.
std::string_view atomName(Atom a);

// The atom of `name`; XCB_NONE when the server does not answer, or (onlyIfExists) when no
// client has made that atom.
xcb_atom_t internAtom(xcb_connection_t* c, std::string_view name, bool onlyIfExists = false);

// The table on one connection: every atom asked for at once, the answers kept.
class Atoms {
public:
    explicit Atoms(xcb_connection_t* c);
    xcb_atom_t operator[](Atom a) const { return atoms_[static_cast<size_t>(a)]; }

private:
    std::array<xcb_atom_t, static_cast<size_t>(Atom::Count)> atoms_{};
};

}  // namespace tw::qt
