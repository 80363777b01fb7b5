// The quick timer: a one-shot countdown on Timer2, its ten presets and its own two fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tw {

// The quick timer's fields, zero and empty when the clock window is created.
struct QuickTimer {
    std::string qlabel;  // label of the last quick timer preset
    int32_t qleft = 0;   // ticks of Timer2 still to pass before the quick timer's message
};

// A quick timer preset of the "Quick Timer" sub-menu.
struct QuickPreset {
    const char* name;     // menu item q1..q10
    const char* caption;  // menu caption
    int32_t interval;     // Timer2 interval in ms
    const char* label;    // qlabel, shown after "Get on "
    int32_t count;        // qleft: ticks to let pass before the message
};

inline constexpr std::array<QuickPreset, 10> kQuickPresets{{
    {"q1", "10 sec", 10000, "10 sec.", 0},
    {"q2", "30 sec", 30000, "30 sec.", 0},
    {"q3", "1 min", 60000, "1 min.", 0},
    {"q4", "3 min", 60000, "3 min.", 2},
    {"q5", "5 min", 60000, "5 min.", 4},
    {"q6", "10 min", 60000, "10 min.", 9},
    {"q7", "15 min", 60000, "15 min.", 14},
    {"q8", "30 min", 60000, "30 min.", 29},
    {"q9", "45 min", 60000, "45 min.", 44},
    {"q10", "1 hour", 60000, "1 hour", 59},
}};

// The preset action: a full new interval from now, with the preset's label and count.
void startQuickTimer(Platform& p, QuickTimer& q, const QuickPreset& preset);

// The Timer event of Timer2: count down, or announce and stop.
void quickTimerTick(Platform& p, QuickTimer& q);

}  // namespace tw
