// The desktop's scale from the X resource database and Qt's scale variables, and the program's.
#include "platform/qt/scale.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tw::qt {

namespace {

// Xft.dpi in the RESOURCE_MANAGER property of the screen's root window; 0 when it is not set.
double xftDpi(xcb_connection_t* display, int screen) {
    if (display == nullptr) return 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(display));
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) return 0;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        display, xcb_get_property(display, 0, it.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16),
        nullptr);
    if (reply == nullptr) return 0;
    const std::string db(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    // One resource a line: "Xft.dpi:\t192".
    for (size_t at = 0; at < db.size();) {
        const size_t end = std::min(db.find('\n', at), db.size());
        const std::string line = db.substr(at, end - at);
        at = end + 1;
        if (line.rfind("Xft.dpi:", 0) != 0) continue;
        return std::atof(line.c_str() + std::strlen("Xft.dpi:"));
    }
    return 0;
}

double number(const QByteArray& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && v > 0 ? v : 1;
}

}  // namespace

double desktopScale(xcb_connection_t* display, int screen, const QByteArray& scaleFactor,
                    const QByteArray& screenScaleFactors) {
    const double dpi = xftDpi(display, screen);
    double scale = dpi > 0 ? dpi / 96 : 1;
    if (!scaleFactor.isEmpty()) scale *= number(scaleFactor);
    if (!screenScaleFactors.isEmpty()) {
        const QByteArray first = screenScaleFactors.split(';').first();
        const qsizetype named = first.indexOf('=');
        scale *= number(named < 0 ? first : first.mid(named + 1));
    }
    return scale;
}

double clockScale(double scale) {
    if (!std::isfinite(scale) || scale <= 1) return 1;
    return std::min(4.0, std::round(scale * 4) / 4);
}

namespace {
double givenScale = 0;  // 0: none given
}  // namespace

void setScreenScale(double scale) { givenScale = clockScale(scale); }

double screenScale() {
    if (givenScale > 0) return givenScale;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? clockScale(screen->logicalDotsPerInchX() / 96) : 1;
}

}  // namespace tw::qt
