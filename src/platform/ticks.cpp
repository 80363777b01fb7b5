// Timer1's delivery: which timers run after each tick, and what starts a tick between them.
#include "platform/ticks.h"

#include <algorithm>

namespace tw {

int32_t msToBoundary(const SYSTEMTIME& now, bool seconds) {
    const int32_t ms = std::min<int32_t>(now.wMilliseconds, 999);
    const int32_t second = std::min<int32_t>(now.wSecond, 59);
    const int32_t left = seconds ? 1000 - ms : (59 - second) * 1000 + (1000 - ms);
    return std::max(left, 1);
}

TickPlan planTicks(const std::optional<TickWatch>& watch, POINT pointer, bool hearsPointer, bool seconds,
                   const SYSTEMTIME& now) {
    // A hidden window hears of no pointer motion: only a poll sees the pointer leave (or enter)
    // the zone. Inside the zone a shown window (Ctrl held) hears nothing of Ctrl either.
    if (!watch || !hearsPointer || inHideZone(*watch, pointer)) return TickPlan{true, 0};
    return TickPlan{false, msToBoundary(now, seconds)};
}

void TickDelivery::setTimer(int32_t intervalMs, bool enabled) {
    interval_ = intervalMs;
    enabled_ = enabled;
    planned_ = false;  // the first tick comes after a full interval; the plan follows it
    setTimer1(0);      // a full new interval from now
    replan();
}

void TickDelivery::pointerMessage() {
    // A running poll (or the full rate) sees the pointer at its next tick.
    if (!running() || timer1Ms_ != 0) return;
    runTick();
}

void TickDelivery::inputHeard() {
    if (running() && planned_ && !fullRate()) runTick();
}

void TickDelivery::timer1Fired() { runTick(); }

void TickDelivery::boundaryFired() {
    boundaryMs_ = 0;  // a single wake
    if (running()) runTick();
    else host_.setBoundary(0);
}

void TickDelivery::clockChanged() {
    if (running() && planned_) runTick();
}

void TickDelivery::changed() {
    if (running() && planned_) replan();
}

void TickDelivery::beginModal() {
    ++modal_;
    replan();
}

void TickDelivery::endModal() {
    if (modal_ > 0) --modal_;
    replan();
}

void TickDelivery::setDialogOpen(bool open) {
    if (open == dialogOpen_) return;
    dialogOpen_ = open;
    replan();
}

void TickDelivery::runTick() {
    planned_ = true;
    host_.tick();
    replan();  // also after a tick that a box or menu held: the plan of the moment it ends
}

void TickDelivery::replan() {
    if (!running()) {
        setTimer1(0);
        setBoundary(0);
        return;
    }
    if (fullRate()) {
        setTimer1(fullRateMs());
        setBoundary(0);
        return;
    }
    const TickPlan plan =
        planTicks(host_.watch(), host_.tickPointer(), host_.hearsPointer(), host_.secondsShown(), host_.now());
    setTimer1(plan.poll ? std::max(interval_, host_.pollMs()) : 0);
    setBoundary(plan.boundaryMs);
}

void TickDelivery::setTimer1(int32_t ms) {
    if (ms == timer1Ms_) return;  // a running timer keeps its rhythm
    timer1Ms_ = ms;
    host_.setTimer1(ms);
}

void TickDelivery::setBoundary(int32_t ms) {
    // Armed anew after every tick: the time to the boundary is measured from now.
    if (ms == 0 && boundaryMs_ == 0) return;
    boundaryMs_ = ms;
    host_.setBoundary(ms);
}

}  // namespace tw
