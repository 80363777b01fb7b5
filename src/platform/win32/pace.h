// How often the tick polls while it must (the pointer in the hide zone, or the clock hidden
// under it): at the full poll rate while the pointer or Ctrl changes, and slower once the
// pointer has rested a while, so that a pointer parked in the zone costs some ten wakeups a
// second while its leaving is still seen within a tenth of a second. Under the hidden clock the
// keyboard's and the mouse's raw input tell of Ctrl and of the pointer's motion instead
// (CtrlKeys), and the poll is only the net for a pointer that moves without a mouse.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/ticks.h"

namespace tw_win32 {

class PollPace {
public:
    static constexpr int32_t kMovingMs = tw::kTickPollMs;
    static constexpr int32_t kRestingMs = 100;
    static constexpr uint32_t kRestAfterMs = 500;  // still this long: resting
    // While raw input tells of the mouse's motion and of Ctrl: the net for a pointer moved by a
    // program, a touch or a pen, which makes no raw motion of the mouse. Once the net has caught
    // such a move, the pace above holds again.
    static constexpr int32_t kNetMs = 1000;

    // A tick found the pointer at `pointer` and Ctrl held or not, at `nowMs` (GetTickCount).
    void sampled(tw::POINT pointer, bool ctrl, uint32_t nowMs);
    // The poll's period after the last sample.
    int32_t pollMs() const;

private:
    std::optional<tw::POINT> pointer_;
    bool ctrl_ = false;
    uint32_t changedAt_ = 0;  // when the pointer or Ctrl last changed
    uint32_t now_ = 0;        // the last sample's time
};

// Ctrl as the keyboard's raw input reports it: which reports change whether Ctrl is down. A
// held key repeats its press; either Ctrl key counts. The state before the first report is not
// known: a press of a key not known to be down counts as a change (once for a key held since
// before), and so does every release.
class CtrlKeys {
public:
    // A key's report: its virtual key (VK_CONTROL, or VK_LCONTROL / VK_RCONTROL as a program
    // may send them), and the RI_KEY_BREAK and RI_KEY_E0 flags (E0: the right-hand key). True
    // when Ctrl went down or up with it.
    bool reported(uint16_t vkey, uint16_t flags);
    // A Ctrl key was reported pressed and not released since.
    bool held() const { return down_[0] || down_[1]; }
    // Forgets what was known, as when the reports stop.
    void reset() { down_ = {false, false}; }

private:
    std::array<bool, 2> down_{false, false};  // left, right
};

}  // namespace tw_win32
