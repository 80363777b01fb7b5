// The tray icon's presses as the mouse messages the clock's tray callback reads.
#pragma once

#include <QSystemTrayIcon>

#include <cstdint>

namespace tw::qt {

// The mouse message a tray activation stands for: a left press, a right press, the second
// press of a double click, a middle press.
// 0 for an activation that stands for none.
uint32_t mouseMessage(QSystemTrayIcon::ActivationReason reason);

}  // namespace tw::qt
