// The alarm dialog "Timer Setting" as laid out: every control with its container, caption,
// place and size in twips and its tab index; and the same in pixels for a screen's scale.
#pragma once

#include <array>
#include <vector>

#include "platform/win32/windows_api.h"

namespace tw_win32 {

enum class ControlKind { label, autoSizedLabel, frame, checkBox, textBox, button };

// What a control stands for in the alarm table or among the commands.
enum class Role { none, check, hour, minute, ok, cancel };

struct DialogControl {
    const char* name;     // Check1(0), Text1(0), Frame1(0), Label4, Command1, ...
    ControlKind kind;
    int frame;            // the Frame1 index that holds it; -1 for the dialog itself
    const char* caption;  // "" for the text boxes, whose text comes from the alarm table
    int left, top, width, height;  // twips, relative to the container
    int tabIndex;
    Role role;
    int slot;             // alarm slot 0..3 of a frame, check box or text box; -1 otherwise
};

inline constexpr int kDialogClientWidthTwips = 3270;
inline constexpr int kDialogClientHeightTwips = 5070;

// The 24 controls in the order of the layout table.
const std::array<DialogControl, 24>& alarmDialogControls();

struct PlacedControl {
    const DialogControl* control;
    RECT rect;  // pixels in the dialog's client area
};

// The controls in tab index order (the order to create them in, so that Tab follows the tab
// index), placed at `twipsPerPixelX` and `twipsPerPixelY` (15 at 96 dots per inch).
std::vector<PlacedControl> layoutAlarmDialog(double twipsPerPixelX, double twipsPerPixelY);

// The client area, 218 x 338 pixels at 15 twips to the pixel.
SIZE alarmDialogClientSize(double twipsPerPixelX, double twipsPerPixelY);

}  // namespace tw_win32
