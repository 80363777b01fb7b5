// The form timers of the desktop backend. Timer2 counts time as the form runtime does. Timer1,
// the clock's tick, comes only when something the tick reads can have changed: the pointer
// moved, a Ctrl key went down or up, the local clock reached the next second (second hand on)
// or the next minute (off; the core tells which, SetSecondsShown), or the core handled an event
// that may have moved its hide zone. An idle clock then wakes once a second or once a minute.
// Both run on a TickClock and a TickInput: the system's and the pointer query's in the program,
// ones stepped by hand in the tests (tests/qt).
#pragma once

#include <Qt>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

#include "platform/platform.h"

namespace tw::qt {

// The local time of a reading of the real-time clock (a leap second shows as :59).
SYSTEMTIME localTime(const timespec& at);

// ---- what the ticks run on ----

// A timer: single-shot (stopped before its handler runs) or repeating.
class TickTimer {
public:
    virtual ~TickTimer() = default;
    virtual void start(int ms) = 0;  // starts the count anew
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int remainingMs() const = 0;  // while active
};

// A wake on the real-time clock at second `first` and every `period` seconds after it, which
// also comes, at once, when the clock is set.
class RealTimeWake {
public:
    virtual ~RealTimeWake() = default;
    // False when the system cannot cancel on a setting of the clock: the wake is then dead,
    // and the caller goes on with a plain timer.
    virtual bool arm(time_t first, int period) = 0;
    virtual void disarm() = 0;
};

// The clocks and timers the form timers run on: the system's in the program (system()), a
// clock that a test steps by hand in the tests.
class TickClock {
public:
    virtual ~TickClock() = default;
    virtual timespec realTime() = 0;    // CLOCK_REALTIME
    virtual int64_t monotonicMs() = 0;  // a count of milliseconds that no setting of the clock moves
    virtual std::unique_ptr<TickTimer> timer(bool singleShot, Qt::TimerType type, std::function<void()> onTimeout) = 0;
    // onWake(clockSet); null where the system has no such wake.
    virtual std::unique_ptr<RealTimeWake> realTimeWake(std::function<void(bool clockSet)> onWake) = 0;

    // QTimer and a timerfd on CLOCK_REALTIME.
    static TickClock& system();
};

// The input events that tell the ticks of pointer motion and Ctrl: PointerQuery on X11 (its
// motion over the program's own windows on Qt's connection included).
class TickInput {
public:
    virtual ~TickInput() = default;
    // Starts calling onInput after input events; false when there are none to be had.
    virtual bool watch(std::function<void()> onInput) = 0;
    virtual void unwatch() = 0;
    // Input this source did not see (on Qt's connection, or an event the core handled).
    virtual void touched() = 0;
    // XInput's major opcode on this server (the same on every connection); 0 when unknown.
    virtual uint8_t inputOpcode() const = 0;
    // Where the pointer is now, as the tick's own sample found it unless input came since;
    // nullopt when it cannot be asked.
    virtual std::optional<POINT> pointerAt() = 0;
};

// ---- the form timers ----

// One form timer: Interval and Enabled as the form runtime has them.
class FormTimer {
public:
    FormTimer(int minimumMs, Qt::TimerType type, std::function<void()> onTick, TickClock& clock = TickClock::system());
    void setInterval(int32_t ms);
    void setEnabled(bool enabled);

private:
    void restart();
    void fire();

    std::unique_ptr<TickTimer> timer_;
    int minimumMs_;
    int32_t interval_ = 0;
    bool enabled_ = false;
    std::function<void()> onTick_;
};

// Timer1: Interval and Enabled as the form runtime has them (no ticks while disabled or at
// Interval 0); while it runs, a tick comes
//   - at once when it is enabled (the first face at startup);
//   - after pointer motion and Ctrl presses and releases, at most one per Interval (15 ms at
//     least), and always one after the last of them;
//   - a moment after each second or minute boundary of the local clock, and at once when the
//     clock is set;
//   - after each event the core handled (changed());
//   - every 15 ms while the last tick found the pointer in the hide zone (setWatch).
// Without XInput 2 on the server (or off X11) it ticks every 15 ms instead, as the form runtime's
// timer does. Whether to poll or sleep until the boundary after a tick is the shared tick
// planner's answer (platform/ticks.h).
class ClockTicks final {
public:
    // input: the input events that tell of motion and Ctrl; null when there are none (the poll).
    ClockTicks(std::function<void()> onTick, TickInput* input, TickClock& clock = TickClock::system());
    ~ClockTicks();
    ClockTicks(const ClockTicks&) = delete;
    ClockTicks& operator=(const ClockTicks&) = delete;

    // Whether the face shows seconds: the boundary wake comes every second, else every minute.
    void setSecondsShown(bool shown);
    // The hide zone, asked after each tick: while the pointer is in it, a tick every 15 ms.
    void setWatch(std::function<std::optional<TickWatch>()> watch) { watch_ = std::move(watch); }

    void setInterval(int32_t ms);
    void setEnabled(bool enabled);

    // The core handled an event: its hide zone may have changed.
    void changed();
    // While held no tick runs (one due meanwhile is dropped; the next input, boundary or
    // changed() brings the tick): between the drag's release and the core's reading of the new
    // place, as on Windows, where nothing runs in between.
    void hold(bool held) { held_ = held; }

private:
    bool running() const { return enabled_ && interval_ > 0; }
    // Interval or Enabled changed: a tick at once while running, none and no wake while not.
    void restart();
    int spacingMs() const;
    // A tick after at most `ms`, unless one is due sooner already.
    void tickWithin(int ms);
    // A tick once the spacing since the last one has passed.
    void inputArrived();
    void fire();
    // Arms the wake at the next second or minute boundary (again when the choice changed).
    void armBoundary();
    void disarmBoundary();
    void boundaryReached(bool clockSet);
    void plainBoundaryReached();
    // A hidden window hears of no motion, and a warp makes no raw motion: while the tick found
    // the pointer in the zone, the next tick comes after 15 ms and asks the server anew.
    void pollWhileInZone();

    TickClock& clock_;
    std::function<void()> onTick_;
    bool secondsShown_ = false;
    std::function<std::optional<TickWatch>()> watch_;
    TickInput* input_;
    int32_t interval_ = 0;
    bool enabled_ = false;
    bool held_ = false;

    std::unique_ptr<TickTimer> pending_;  // the next tick
    int64_t lastTickMs_ = 0;              // when the last tick came, on the monotonic clock

    // The boundary wake: on the real-time clock, ending when the clock is set too; a plain
    // timer where there is none.
    std::unique_ptr<RealTimeWake> realTimeWake_;
    bool realTimeWakeWorks_ = false;
    std::unique_ptr<TickTimer> boundaryTimer_;
    int armedPeriod_ = 0;       // seconds between the boundaries armed: 1 or 60; 0: none
    time_t plainBoundary_ = 0;  // the plain timer's boundary, seconds of the real-time clock

    std::unique_ptr<FormTimer> poll_;  // without input events
};

}  // namespace tw::qt
