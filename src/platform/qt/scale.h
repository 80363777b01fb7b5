// The scale the Linux clock draws at: device pixels to the logical pixel. Qt's own scaling of
// windows stays off (window pixels are screen pixels); the desktop's scale instead reaches the
// program as a font DPI, which the menus, boxes and the alarm dialog follow, and the clock draws
// its face and sizes its window at the same scale.
#pragma once

#include <QByteArray>

namespace tw::qt {

// The desktop's scale asked for before Qt starts: dpi / 96 (the X resource database's Xft.dpi,
// x11/x11.h; 0 when none), times QT_SCALE_FACTOR and the first of QT_SCREEN_SCALE_FACTORS ("2" or
// "NAME=2;..."), where they are numbers; 1 when nothing says.
double desktopScale(double dpi, const QByteArray& scaleFactor, const QByteArray& screenScaleFactors);
// A scale in the steps the clock draws at (quarters), at least 1; 1 for anything not a number.
double clockScale(double scale);
// The scale of the running program: the one main found before Qt started (set there), else
// Qt's logical DPI of the primary screen / 96, in those steps.
void setScreenScale(double scale);
double screenScale();

}  // namespace tw::qt
