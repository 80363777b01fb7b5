// The session bus probe.
#include "platform/qt/x11/sessionbus.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/qt/x11/atoms.h"
#include "platform/qt/x11/x11.h"

namespace tw::qt {

namespace {

// The first line of the first of the files that can be read.
std::string firstLine(std::initializer_list<const char*> paths) {
    for (const char* path : paths) {
        FILE* f = std::fopen(path, "r");
        if (f == nullptr) continue;
        // Holds 127 characters of the line at most; the rest of a longer one is cut off.
        char line[128] = {};
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        std::string text = read ? line : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // A file that is readable but starts with an empty line does not end the search: the next
        // path is tried.
        if (!text.empty()) return text;
    }
    return {};
}

}  // namespace

bool sessionBusFindable(xcb_connection_t* c, int screen) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0') {
        struct stat st {};
        // Only looks for a socket at the path and does not connect, so a socket left by a dead bus
        // counts as well. This check comes first because it needs no X connection.
        if (stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
    }
    if (c == nullptr) return false;
    const xcb_window_t root = rootOf(c, screen);
    if (root == XCB_NONE) return false;

    const passwd* user = getpwuid(getuid());
    const std::string machine = firstLine({"/var/lib/dbus/machine-id", "/etc/machine-id"});
    std::string selection;  // named after the user and the machine
    // For the user "ann" and the machine id "1f2e" the name ends in "_ann_1f2e". Without either
    // part it stays empty and the owner check is skipped, but the accessibility check below still
    // runs.
    if (user != nullptr && !machine.empty())
        selection = "_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + "_" + machine;
    const xcb_atom_t busSelection = selection.empty() ? XCB_NONE : internAtom(c, selection, true);
    const xcb_atom_t atSpi = internAtom(c, "AT_SPI_BUS", true);

    bool found = false;
    if (busSelection != XCB_NONE) {
        auto r = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, busSelection), nullptr));
        found = r && r->owner != XCB_NONE;
    }
    if (!found && atSpi != XCB_NONE) {
        // A length of 0 fetches no data: the reply's type alone tells whether the property exists.
        auto r = reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, atSpi, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        found = r && r->type != XCB_NONE;
    }
    return found;
}

}  // namespace tw::qt
