// The desktop's scale from the X resource database's Xft.dpi and Qt's scale variables, and the
// program's.
#include "platform/qt/scale.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>

#include <cmath>

namespace tw::qt {

namespace {

// Works out the desktop's scale and the steps the clock draws at. desktopScale multiplies its
// sources unrounded, and text that is no positive number counts as 1. Both setScreenScale and
// screenScale round through clockScale, and a scale once set wins over Qt's screen.
double number(const QByteArray& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && v > 0 ? v : 1;
}

}  // namespace

double desktopScale(double dpi, const QByteArray& scaleFactor, const QByteArray& screenScaleFactors) {
    double scale = dpi > 0 ? dpi / 96 : 1;
    if (!scaleFactor.isEmpty()) scale *= number(scaleFactor);
    if (!screenScaleFactors.isEmpty()) {
        // "A=1.5;B=2" gives "A=1.5", read as 1.5.
        const QByteArray first = screenScaleFactors.split(';').first();
        const qsizetype named = first.indexOf('=');
        scale *= number(named < 0 ? first : first.mid(named + 1));
    }
    return scale;
}

double clockScale(double scale) {
    // Without the finite test, NaN and infinity would both come out as 4.
    if (!std::isfinite(scale) || scale <= 1) return 1;
    // 1.6 becomes 6.4, rounds to 6 and gives 1.5.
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
