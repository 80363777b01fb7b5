// The form timers of the desktop backend. Timer2 counts time as the form runtime does. Timer1,
// the clock's tick, comes only when something the tick reads can have changed: the pointer
// moved, a Ctrl key went down or up, the local clock reached the next second (second hand on)
// or the next minute (off), or the core handled an event that may have moved its hide zone or
// turned the second hand on. An idle clock then wakes once a second or once a minute.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

#include "platform/platform.h"

namespace tw::qt {

class PointerQuery;

// One form timer: Interval and Enabled as the form runtime has them.
class FormTimer {
public:
    FormTimer(int minimumMs, Qt::TimerType type, std::function<void()> onTick);
    void setInterval(int32_t ms);
    void setEnabled(bool enabled);

private:
    void restart();
    void fire();

    QTimer timer_;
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
// timer does.
class ClockTicks final : public QAbstractNativeEventFilter {
public:
    // input: the pointer query's connection, whose input events tell of motion and Ctrl; null
    // when there is none (the poll). qt: Qt's own connection, whose motion and crossing events
    // on the program's windows count as well; may be null.
    ClockTicks(std::function<void()> onTick, PointerQuery* input, xcb_connection_t* qt);
    ~ClockTicks() override;
    ClockTicks(const ClockTicks&) = delete;
    ClockTicks& operator=(const ClockTicks&) = delete;

    // Whether the face shows seconds: asked anew whenever the next boundary is chosen.
    void setSecondsMatter(std::function<bool()> secondsMatter);
    // The hide zone, asked after each tick: while the pointer is in it, a tick every 15 ms.
    void setWatch(std::function<std::optional<TickWatch>()> watch) { watch_ = std::move(watch); }

    void setInterval(int32_t ms);
    void setEnabled(bool enabled);

    // The core handled an event: its hide zone or its second hand may have changed.
    void changed();

    // True when the ticks follow input events, false when they poll.
    bool followsInput() const { return !poll_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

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
    void boundaryReached();
    // A hidden window hears of no motion, and a warp makes no raw motion: while the tick found
    // the pointer in the zone, the next tick comes after 15 ms and asks the server anew.
    void pollWhileInZone();

    std::function<void()> onTick_;
    std::function<bool()> secondsMatter_;
    std::function<std::optional<TickWatch>()> watch_;
    PointerQuery* input_;
    uint8_t qtInputOpcode_ = 0;  // XInput's major opcode on Qt's connection; 0: none
    int32_t interval_ = 0;
    bool enabled_ = false;

    QTimer pending_;  // the next tick
    QElapsedTimer sinceTick_;
    std::unique_ptr<QSocketNotifier> inputNotifier_;

    // The boundary wake: a timer on the real-time clock that also ends when the clock is set;
    // a plain timer where there is none.
    int boundaryFd_ = -1;
    std::unique_ptr<QSocketNotifier> boundaryNotifier_;
    QTimer boundaryTimer_;
    int armedPeriod_ = 0;       // seconds between the boundaries armed: 1 or 60; 0: none
    time_t plainBoundary_ = 0;  // the plain timer's boundary, seconds of the real-time clock

    std::unique_ptr<FormTimer> poll_;  // without input events
};

}  // namespace tw::qt
