// The alarm dialog F3 "Timer Setting" as laid out, once for every backend: each control with
// its kind, container, caption, place and size in twips and its tab index. A backend's view
// builds its widgets from this table, converting twips with twipsToPixels (convert.h).
#pragma once

#include <array>
#include <cstddef>

#include "platform/platform.h"

namespace tw {

enum class ControlKind { label, autoSizedLabel, frame, checkBox, textBox, button };

// What a control stands for in the alarm table or among the commands.
enum class Role { none, check, hour, minute, ok, cancel };

struct DialogControl {
    const char* name;  // Check1(0), Text1(0), Frame1(0), Label4, Command1, ...
    ControlKind kind;
    int frame;                     // the Frame1 index that holds it; -1 for the dialog itself
    const char* caption;           // "" for the text boxes, whose text comes from the alarm table
    int left, top, width, height;  // twips, relative to the container
    int tabIndex;                  // the focus order of Tab; 0 has the focus when first shown
    Role role;
    int slot;  // alarm slot of a frame, check box or text box; -1 otherwise

    // Whether Tab stops at it: labels and frames take no focus.
    constexpr bool takesFocus() const {
        return kind == ControlKind::checkBox || kind == ControlKind::textBox || kind == ControlKind::button;
    }
};

inline constexpr const char* kAlarmDialogCaption = "Timer Setting";
// The client area: 218 x 338 pixels at 15 twips to the pixel.
inline constexpr int kAlarmDialogWidthTwips = 3270;
inline constexpr int kAlarmDialogHeightTwips = 5070;

// The 24 controls (five a slot: frame, box, hour, colon, minute; and four of the dialog's own),
// every frame before the controls it holds. The frames stand 960 twips
// apart; the colon of slot 1 is a label of its own (Label1), the other three form Label2.
inline constexpr std::array<DialogControl, 5 * kAlarmSlots + 4> kAlarmDialogControls{{
    // clang-format off
    {"Label4", ControlKind::autoSizedLabel, -1, "hour         minute", 1440, 120, 1380, 180, 23, Role::none, -1},
    {"Frame1(0)", ControlKind::frame, -1, "Timer 1", 120, 360, 3015, 855, 14, Role::none, 0},
    {"Check1(0)", ControlKind::checkBox, 0, "ON", 120, 240, 735, 375, 1, Role::check, 0},
    {"Text1(0)", ControlKind::textBox, 0, "", 1200, 240, 615, 375, 2, Role::hour, 0},
    {"Label2(0)", ControlKind::label, 0, ":", 1920, 360, 375, 375, 15, Role::none, -1},
    {"Text2(0)", ControlKind::textBox, 0, "", 2160, 240, 615, 375, 3, Role::minute, 0},
    {"Frame1(1)", ControlKind::frame, -1, "Timer 2", 120, 1320, 3015, 855, 16, Role::none, 1},
    {"Check1(1)", ControlKind::checkBox, 1, "ON", 120, 240, 735, 375, 4, Role::check, 1},
    {"Text1(1)", ControlKind::textBox, 1, "", 1200, 240, 615, 375, 5, Role::hour, 1},
    {"Label1", ControlKind::label, 1, ":", 1920, 360, 375, 375, 17, Role::none, -1},
    {"Text2(1)", ControlKind::textBox, 1, "", 2160, 240, 615, 375, 6, Role::minute, 1},
    {"Frame1(2)", ControlKind::frame, -1, "Timer 3", 120, 2280, 3015, 855, 18, Role::none, 2},
    {"Check1(2)", ControlKind::checkBox, 2, "ON", 120, 240, 735, 375, 7, Role::check, 2},
    {"Text1(2)", ControlKind::textBox, 2, "", 1200, 240, 615, 375, 8, Role::hour, 2},
    {"Label2(1)", ControlKind::label, 2, ":", 1920, 360, 375, 375, 19, Role::none, -1},
    {"Text2(2)", ControlKind::textBox, 2, "", 2160, 240, 615, 375, 9, Role::minute, 2},
    {"Frame1(3)", ControlKind::frame, -1, "Timer 4", 120, 3240, 3015, 855, 20, Role::none, 3},
    {"Check1(3)", ControlKind::checkBox, 3, "ON", 120, 240, 735, 375, 10, Role::check, 3},
    {"Text1(3)", ControlKind::textBox, 3, "", 1200, 240, 615, 375, 11, Role::hour, 3},
    {"Label2(2)", ControlKind::label, 3, ":", 1920, 360, 375, 375, 21, Role::none, -1},
    {"Text2(3)", ControlKind::textBox, 3, "", 2160, 240, 615, 375, 12, Role::minute, 3},
    {"Label3", ControlKind::autoSizedLabel, -1, "* input hour between 0 - 23", 960, 4200, 2145, 180, 22, Role::none,
     -1},
    {"Command1", ControlKind::button, -1, "OK", 840, 4560, 1095, 375, 13, Role::ok, -1},
    {"Command2", ControlKind::button, -1, "cancel", 2040, 4560, 1095, 375, 0, Role::cancel, -1},
    // clang-format on
}};

// The frame Frame1(index) of the table; nullptr for an index without one.
constexpr const DialogControl* alarmDialogFrame(int index) {
    for (const DialogControl& c : kAlarmDialogControls)
        if (c.kind == ControlKind::frame && c.slot == index) return &c;
    return nullptr;
}

}  // namespace tw
