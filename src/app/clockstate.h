// The clock window's own fields. Every number is a 32-bit signed integer, zero (and the
// string empty) when the window is created; startup fills in the rest.
#pragma once

#include <cstdint>
#include <string>

#include "alarms/quicktimer.h"
#include "platform/platform.h"

namespace tw {

struct ClockState {
    int32_t dow = 0;     // day of the week of the last face drawing, 0 = Sunday
    int32_t hh = 0;      // hour of the last face drawing; 0..11 once a drawing has reduced it
    int32_t mm = 0;      // minute of the tick's last time sample
    int32_t ss = 0;      // second of the tick's last time sample
    int32_t lastss = 0;  // second for which the tick last drew the face (60: none yet)
    int32_t dd = 0;      // day of the month of the last face drawing
    int32_t lastmm = 0;  // minute for which the tick last drew the face (60: none yet)
    int32_t wx = 0;      // left edge of the window in screen pixels
    int32_t wy = 0;      // top edge of the window in screen pixels
    int32_t hotr = 0;    // right limit of the hide zone; the zone ends before it
    int32_t hotb = 0;    // lower limit of the hide zone; the zone ends before it
    int32_t sehon = 0;   // second hand on: -1, off: 0; always the check mark of seh
    int32_t shown = 0;   // 1 while the tick takes the window as shown, 0 after it hid it
    NotifyIconData nid;  // the tray icon record, filled by startup
    QuickTimer quick;    // the quick timer's label and count (qlabel, qleft)
};

}  // namespace tw
