// The clock window as a layer surface (layershell.h) where the compositor offers the layer shell:
// the surface takes the window's place, show and hide, shape and face; everything else (the
// menus, boxes, the dialog, the tray, the tick's input) stays with the session Qt runs on.
#pragma once

#include <QPoint>

#include <functional>
#include <memory>

#include "platform/qt/clocksession.h"

namespace tw::qt {

// The pointer as the layer surface saw it last: over the surface at `pointer` (output pixels), or
// gone to another client's surface, which counts as just outside every hide zone of a clock at
// `place` (above and left of it).
Pointer layerPointer(bool over, QPoint pointer, QPoint place, bool ctrl, bool left);

// Whether a press at (x, y), surface pixels, lands on the face (Picture1); presses elsewhere land
// on the form, which has no mouse-down handler.
bool pressOnFace(int x, int y);

// The layer session over the session of Qt's own platform, which `qt` opens; null where there is
// no Wayland display or it offers no layer shell (`qt` is then not called).
std::unique_ptr<ClockSession> openLayerSession(const std::function<std::unique_ptr<ClockSession>()>& qt);

}  // namespace tw::qt
