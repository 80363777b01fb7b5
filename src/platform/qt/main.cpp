// The program's entry on Linux: check that an X display can be had, start Qt on its xcb
// platform with window pixels equal to screen pixels, create the clock window and run.
#include <xcb/xcb.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app/clock.h"
#include "platform/qt/qtplatform.h"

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

// True when the X display can be opened; says why not on stderr otherwise.
bool displayReachable() {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    const int error = xcb_connection_has_error(c);
    xcb_disconnect(c);
    if (error == 0) return true;
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "tarnwell: cannot open the X display \"%s\": %s\n", display ? display : "",
                 connectionError(error));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The clock is an X11 client, on a Wayland session too (through XWayland), unless the user
    // asked Qt for a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb") && !displayReachable()) return 1;

    // Window pixels are screen pixels: 15 twips to the pixel, whatever the screen's density.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    tw::qt::QtPlatform platform;
    tw::Form1 form(platform);
    platform.attach(&form);
    form.Form_Load();
    return QApplication::exec();
}
