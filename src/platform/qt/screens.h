// The monitors as the core's on-screen rule reads them (each screen's area and the part panels
// leave free), from Qt's screens.
#pragma once

#include <QRect>

#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tw::qt {

// Each (geometry, available geometry) of Qt's screens as a monitor, in screen pixels, right and
// bottom excluded; the empty stand-in that Qt keeps while no screen is connected is none.
std::vector<Monitor> monitorsOf(const std::vector<std::pair<QRect, QRect>>& screens);

}  // namespace tw::qt
