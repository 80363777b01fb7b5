// When Timer1's tick is delivered, for a backend that lets the idle clock sleep: on a pointer
// message of the clock window, on the second or minute boundary, when the clock is set, and,
// while the pointer is in the hide zone or the window hears of no pointer motion at all (it is
// hidden), on a poll. The tick itself decides everything it does; this only says when it runs.
// Pure: the backend reports what happened and arms the timers that this asks for.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace tw {

// The poll while the pointer is in the zone: about the rate of the Windows timer for 1 ms.
inline constexpr int32_t kTickPollMs = 15;

// True when the point lies inside the watched hide zone (all four comparisons strict).
inline bool inHideZone(const TickWatch& w, POINT p) {
    return w.left < p.x && p.x < w.right && w.top < p.y && p.y < w.bottom;
}

// Milliseconds from `now` to the next second (seconds) or minute boundary of the local clock;
// 1000 or 60000 at most, 1 at least.
int32_t msToBoundary(const SYSTEMTIME& now, bool seconds);

// The timers after a tick: a poll, or the single wake at the next boundary.
struct TickPlan {
    bool poll = false;
    int32_t boundaryMs = 0;  // 0 while polling: every poll samples the time anyway
    bool operator==(const TickPlan&) const = default;
};

// pointer: as the tick sampled it; hearsPointer: the window is shown and gets pointer
// messages; watch: what the tick watches (nullopt: unknown, so poll); seconds: the face is drawn
// anew every second.
TickPlan planTicks(const std::optional<TickWatch>& watch, POINT pointer, bool hearsPointer, bool seconds,
                   const SYSTEMTIME& now);

// Timer1's delivery: the backend turns its messages into these calls and arms what `Host` is
// told. A menu, message box, drag or the open alarm dialog runs Timer1 at its own rate, as the
// form runtime's timer does, until it is over.
class TickDelivery {
public:
    class Host {
    public:
        virtual ~Host() = default;
        virtual void tick() = 0;                   // runs Timer1's tick now
        virtual void setTimer1(int32_t ms) = 0;    // a tick every ms from now on; 0: none
        virtual void setBoundary(int32_t ms) = 0;  // one wake ms from now (replacing any); 0: none
        virtual POINT tickPointer() = 0;           // the pointer as the last tick sampled it
        virtual bool hearsPointer() = 0;           // the window is shown and gets pointer messages
        virtual SYSTEMTIME now() = 0;              // the local time
        virtual std::optional<TickWatch> watch() = 0;
        virtual bool secondsShown() = 0;  // as the core last told (SetSecondsShown)
        // The poll's period while it polls (at least Timer1's interval); a backend may slow it
        // down while nothing changes.
        virtual int32_t pollMs() { return kTickPollMs; }
    };

    explicit TickDelivery(Host& host) : host_(host) {}

    // Timer1's Interval and Enabled: a change starts anew with one tick after the interval.
    void setTimer(int32_t intervalMs, bool enabled);
    // The pointer moved over the window or left it.
    void pointerMessage();
    // The system's raw input told of the pointer's motion or of a key the tick reads: a tick
    // now, also while a poll runs (whose next tick may be a long way off), unless Timer1 runs at
    // its own rate.
    void inputHeard();
    // The timers that the host armed came due.
    void timer1Fired();
    void boundaryFired();
    // The clock was set, the machine resumed or the screens changed: a tick, and the boundary anew.
    void clockChanged();
    // The core handled an event: its zone, its second hand or the window's visible flag may
    // have changed.
    void changed();
    // A menu, message box or drag begins and ends (nested ones count); the dialog opens and closes.
    void beginModal();
    void endModal();
    void setDialogOpen(bool open);

    // What runs now, for tests: Timer1's period (0: none) and the boundary wake asked for last.
    int32_t timer1Ms() const { return timer1Ms_; }
    int32_t boundaryMs() const { return boundaryMs_; }
    bool polling() const { return timer1Ms_ != 0 && !fullRate(); }

private:
    bool running() const { return enabled_ && interval_ > 0; }
    bool fullRate() const { return !planned_ || modal_ > 0 || dialogOpen_; }
    int32_t fullRateMs() const { return interval_; }
    void runTick();
    void replan();
    void setTimer1(int32_t ms);
    void setBoundary(int32_t ms);

    Host& host_;
    int32_t interval_ = 0;
    bool enabled_ = false;
    bool planned_ = false;  // a tick has run since the start: the plan holds
    int modal_ = 0;
    bool dialogOpen_ = false;
    int32_t timer1Ms_ = 0;
    int32_t boundaryMs_ = 0;
};

}  // namespace tw
