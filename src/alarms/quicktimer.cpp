// The quick timer: a one-shot countdown on Timer2, counted in ticks alone.
#include "alarms/quicktimer.h"

#include "alarms/alarms.h"

namespace tw {

void startQuickTimer(Platform& p, QuickTimer& q, const QuickPreset& preset) {
    p.SetTimerInterval(TimerId::Timer2, preset.interval);
    p.SetTimerEnabled(TimerId::Timer2, false);
    p.SetTimerEnabled(TimerId::Timer2, true);  // disabling first restarts the full interval
    q.qlabel = preset.label;
    q.qleft = preset.count;
}

void quickTimerTick(Platform& p, QuickTimer& q) {
    if (q.qleft != 0) {
        --q.qleft;
        return;
    }
    // Timer2 stops before its box opens, not at the box's dismissal: ticks that fall due
    // while the box is open open no further boxes, and a preset chosen meanwhile keeps
    // running to its own message.
    p.SetTimerEnabled(TimerId::Timer2, false);
    p.MsgBox("Get on " + q.qlabel, kAnnounceStyle, kAnnounceTitle);
}

}  // namespace tw
