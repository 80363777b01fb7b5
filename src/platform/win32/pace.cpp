// The poll's pace; see pace.h.
#include "platform/win32/pace.h"

namespace tw_win32 {

void PollPace::sampled(tw::POINT pointer, bool ctrl, uint32_t nowMs) {
    const bool same = pointer_ && pointer_->x == pointer.x && pointer_->y == pointer.y && ctrl_ == ctrl;
    if (!same) changedAt_ = nowMs;
    pointer_ = pointer;
    ctrl_ = ctrl;
    now_ = nowMs;
}

int32_t PollPace::pollMs() const {
    // Unsigned: the tick count's wrap after 49.7 days changes nothing.
    return pointer_ && now_ - changedAt_ >= kRestAfterMs ? kRestingMs : kMovingMs;
}

bool CtrlKeys::reported(uint16_t vkey, uint16_t flags) {
    constexpr uint16_t kControl = 0x11, kLeftControl = 0xA2, kRightControl = 0xA3;  // VK_...
    constexpr uint16_t kBreak = 1, kE0 = 2;                                         // RI_KEY_...
    if (vkey != kControl && vkey != kLeftControl && vkey != kRightControl) return false;
    const bool right = vkey == kRightControl || (vkey == kControl && (flags & kE0) != 0);
    const bool down = (flags & kBreak) == 0;
    bool& known = down_[right ? 1 : 0];
    const bool changed = !down || !known;  // a press of a key known to be down repeats
    known = down;
    return changed;
}

}  // namespace tw_win32
