// The monitors as Qt sees them (each screen's geometry and the part panels leave free), and
// the word to the core when they change.
#include <QGuiApplication>
#include <QScreen>

#include "platform/qt/platform.h"

namespace tw::qt {

namespace {

ScreenRect screenRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

std::vector<Monitor> QtPlatform::Monitors() {
    std::vector<Monitor> monitors;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect area = s->geometry();
        if (area.isEmpty()) continue;  // a screen Qt keeps when none is connected
        monitors.push_back({screenRect(area), screenRect(s->availableGeometry())});
    }
    return monitors;
}

}  // namespace tw::qt
