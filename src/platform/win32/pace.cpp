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

}  // namespace tw_win32
