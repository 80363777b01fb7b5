// How often the tick polls while it must (the pointer in the hide zone, or the clock hidden
// under it): at the full poll rate while the pointer or Ctrl changes, and slower once the
// pointer has rested a while, so that a pointer parked on the hidden clock costs some ten
// wakeups a second while its leaving is still seen within a tenth of a second.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ticks.h"

namespace tw_win32 {

class PollPace {
public:
    static constexpr int32_t kMovingMs = tw::kTickPollMs;
    static constexpr int32_t kRestingMs = 100;
    static constexpr uint32_t kRestAfterMs = 500;  // still this long: resting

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

}  // namespace tw_win32
