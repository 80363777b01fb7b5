// The program's entry on Linux: check that an X display can be had, start Qt on its xcb
// platform with window pixels equal to screen pixels and without the services the clock has no
// use for, create the clock window and run.
#include <xcb/xcb.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/clock.h"
#include "platform/qt/platform.h"

namespace {

const char* connectionError(int code) {
    switch (code) {
        case XCB_CONN_ERROR: return "no X server answers there";
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an extension is not supported";
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "request too long";
        case XCB_CONN_CLOSED_PARSE_ERR: return "DISPLAY is not set or cannot be parsed";
        case XCB_CONN_CLOSED_INVALID_SCREEN: return "no such screen";
        default: return "unknown error";
    }
}

// Opens the X display for the tick's own pointer queries: null, and why on stderr, when it
// cannot be opened (Qt would open it only to abort).
xcb_connection_t* openDisplay(int& screen) {
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    const int error = xcb_connection_has_error(c);
    if (error == 0) return c;
    xcb_disconnect(c);
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "tarnwell: cannot open the X display \"%s\": %s\n", display ? display : "",
                 connectionError(error));
    return nullptr;
}

// The first line of the first of the files that can be read.
std::string firstLine(std::initializer_list<const char*> paths) {
    for (const char* path : paths) {
        FILE* f = std::fopen(path, "r");
        if (f == nullptr) continue;
        char line[128] = {};
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        std::string text = read ? line : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!text.empty()) return text;
    }
    return {};
}

// True when D-Bus, given no address, finds a session bus without starting one: a socket at
// $XDG_RUNTIME_DIR/bus, or a bus that an earlier program started for this X display (the owner
// of its selection). An accessibility bus announced on the root window counts as well: it is
// reached by way of the session bus.
bool sessionBusFindable(xcb_connection_t* c, int screen) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] != '\0') {
        struct stat st {};
        if (stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
    }
    if (c == nullptr) return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem > 0 && i < screen; ++i) xcb_screen_next(&it);
    if (it.rem == 0) return false;
    const xcb_window_t root = it.data->root;

    const passwd* user = getpwuid(getuid());
    const std::string machine = firstLine({"/var/lib/dbus/machine-id", "/etc/machine-id"});
    std::string selection;  // named after the user and the machine
    if (user != nullptr && !machine.empty())
        selection = "_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + "_" + machine;
    auto atom = [c](const std::string& name) {  // XCB_NONE unless the atom exists
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    };
    const xcb_atom_t busSelection = selection.empty() ? XCB_NONE : atom(selection);
    const xcb_atom_t atSpi = atom("AT_SPI_BUS");

    bool found = false;
    if (busSelection != XCB_NONE) {
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, busSelection), nullptr);
        found = r != nullptr && r->owner != XCB_NONE;
        std::free(r);
    }
    if (!found && atSpi != XCB_NONE) {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, atSpi, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
        found = r != nullptr && r->type != XCB_NONE;
        std::free(r);
    }
    return found;
}

// Keeps Qt from loading what the clock does not use, unless the user asked for it.
void leaveOutUnusedServices(xcb_connection_t* display, int screen) {
    // No input method: the clock takes text only in the alarm dialog's hour and minute fields,
    // and Qt's default one is a plugin loaded at startup.
    if (qEnvironmentVariableIsEmpty("QT_IM_MODULE")) qputenv("QT_IM_MODULE", "none");
    // Qt's own event loop rather than GLib's: the clock has no GLib sources to serve, and each
    // wake costs less.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    // No session bus to be found: D-Bus would otherwise start a helper to look for one on the
    // X display, and a new bus with it, only for the tray icon and accessibility to find no one
    // there. The tray icon docks in the X tray, as it does wherever no bus answers.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && !sessionBusFindable(display, screen))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

}  // namespace

int main(int argc, char** argv) {
    // The clock is an X11 client, on a Wayland session too (through XWayland), unless the user
    // asked Qt for a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    int screen = 0;
    xcb_connection_t* display = nullptr;
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) {
        display = openDisplay(screen);
        if (display == nullptr) return 1;
    }

    // Window pixels are screen pixels: 15 twips to the pixel, whatever the screen's density.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    leaveOutUnusedServices(display, screen);
    // The connection goes on as the tick's own (answering the extension query meanwhile).
    std::unique_ptr<tw::qt::PointerQuery> pointerQuery;
    if (display != nullptr) pointerQuery = std::make_unique<tw::qt::PointerQuery>(display, screen);

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    tw::qt::QtPlatform platform(std::move(pointerQuery));
    tw::Form1 form(platform);
    platform.setSecondsMatter([&form] { return form.state().sehon == -1; });
    platform.attach(&form);
    form.Form_Load();
    return QApplication::exec();
}
