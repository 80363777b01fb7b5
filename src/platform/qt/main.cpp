// The program's entry on Linux: check that an X display can be had, start Qt on its xcb
// platform with window pixels equal to screen pixels and without the services the clock has no
// use for, create the clock window and run.
#include <xcb/xcb.h>

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/clock.h"
#include "platform/commandline.h"
#include "platform/qt/clocksession.h"
#include "platform/qt/platform.h"
#include "platform/qt/scale.h"
#include "platform/qt/x11/pointer.h"
#include "platform/qt/x11/sessionbus.h"
#include "platform/qt/x11/x11.h"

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
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && !tw::qt::sessionBusFindable(display, screen))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

}  // namespace

int main(int argc, char** argv) {
    const tw::CommandLine command = tw::parseCommandLine({argv + 1, argv + argc});
    if (command.kind != tw::CommandLine::Kind::Run) return tw::carryOutCommandLine(command);
    // The clock is an X11 client, on a Wayland session too (through XWayland), unless the user
    // asked Qt for a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    int screen = 0;
    xcb_connection_t* display = nullptr;
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) {
        display = openDisplay(screen);
        if (display == nullptr) return 1;
    }

    // Window pixels are screen pixels: 15 twips to the pixel, whatever the screen's density. The
    // desktop's scale (Xft.dpi, Qt's scale factors) becomes the font DPI, which the menus, boxes
    // and dialog follow, and the clock draws itself at it (qt/scale.h).
    const double scale = tw::qt::clockScale(tw::qt::desktopScale(
        tw::qt::xftDpi(display, screen), qgetenv("QT_SCALE_FACTOR"), qgetenv("QT_SCREEN_SCALE_FACTORS")));
    tw::qt::setScreenScale(scale);
    if (scale != 1 && qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", QByteArray::number(static_cast<int>(std::lround(96 * scale))));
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

    const tw::qt::SessionChoice session = tw::qt::sessionFromEnvironment();
    if (!session.warning.empty()) std::fprintf(stderr, "tarnwell: %s\n", session.warning.c_str());
    tw::qt::QtPlatform platform(tw::qt::openClockSession(session.session, std::move(pointerQuery)));
    tw::Form1 form(platform);
    platform.attach(&form);
    form.Form_Load();
    return QApplication::exec();
}
