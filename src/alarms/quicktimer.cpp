// The quick timer: a one-shot countdown on Timer2, counted in ticks alone.
#include "alarms/alarms.h"

namespace tw {

void startQuickTimer(Platform& p, ClockState& s, const QuickPreset& preset) {
    p.SetTimerInterval(TimerId::Timer2, preset.interval);
    p.SetTimerEnabled(TimerId::Timer2, false);
    p.SetTimerEnabled(TimerId::Timer2, true);  // disabling first restarts the full interval
    s.qlabel = preset.label;
    s.qleft = preset.count;
}

void quickTimerTick(Platform& p, ClockState& s) {
    if (s.qleft != 0) {
        --s.qleft;
        return;
    }
    // Timer2 stops before its box opens, not at the box's dismissal: ticks that fall due
    // while the box is open open no further boxes, and a preset chosen meanwhile keeps
    // running to its own message.
    p.SetTimerEnabled(TimerId::Timer2, false);
    p.MsgBox("Get on " + s.qlabel, kAnnounceStyle, kAnnounceTitle);
}

}  // namespace tw
