// The form timers: Timer2's plain interval timer and Timer1's ticks on input and time boundaries.
#include "platform/qt/timers.h"

#include <xcb/xinput.h>  // event layouts only

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <sys/timerfd.h>
#include <unistd.h>

#include "platform/qt/x11.h"
#include "platform/ticks.h"

namespace tw::qt {

namespace {

// Timer1 asks for 1 ms; like Windows, deliver about 64 ticks a second at most.
constexpr int kTimer1MinimumMs = 15;

// The first second of the next local minute: a time zone may be offset by seconds too.
time_t nextMinute(time_t now) {
    tm t{};
    localtime_r(&now, &t);
    return now - std::min(t.tm_sec, 59) + 60;
}

}  // namespace

// ---- FormTimer ----

FormTimer::FormTimer(int minimumMs, Qt::TimerType type, std::function<void()> onTick)
    : minimumMs_(minimumMs), onTick_(std::move(onTick)) {
    timer_.setTimerType(type);
    QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
}

// Setting the Interval starts the count anew, as it does on the form runtime.
void FormTimer::setInterval(int32_t ms) {
    interval_ = ms;
    restart();
}

void FormTimer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    restart();  // enabling starts a full new interval
}

void FormTimer::restart() {
    if (enabled_ && interval_ > 0)
        timer_.start(std::max<int>(interval_, minimumMs_));
    else
        timer_.stop();
}

void FormTimer::fire() {
    // Qt never delivers a timer inside its own handler; the tick must go on inside the boxes,
    // menus and drags that its handler opens, so the timer is armed anew before the handler runs.
    restart();
    onTick_();
}

// ---- ClockTicks ----

ClockTicks::ClockTicks(std::function<void()> onTick, PointerQuery* input, xcb_connection_t* qt)
    : onTick_(std::move(onTick)), input_(input) {
    if (input_ == nullptr || !input_->watchInput() || input_->fileDescriptor() < 0) {
        input_ = nullptr;
        poll_ = std::make_unique<FormTimer>(kTimer1MinimumMs, Qt::PreciseTimer, onTick_);
        return;
    }

    // A single-shot timer is stopped before its handler runs, so a tick due inside the boxes
    // and menus that the tick opens starts it anew and comes in their loops.
    pending_.setSingleShot(true);
    pending_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pending_, &QTimer::timeout, [this] { fire(); });

    input_->onInput = [this] { inputArrived(); };
    inputNotifier_ = std::make_unique<QSocketNotifier>(input_->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(inputNotifier_.get(), &QSocketNotifier::activated, [this] { input_->readInput(); });

    // Over the program's own windows the motion goes to Qt's connection, not to the root.
    if (qt != nullptr) {
        qtInputOpcode_ = input_->inputOpcode();  // a server's opcodes are the same on all connections
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // The real-time clock's own timer wakes at the boundary itself and when the clock is set;
    // a monotonic timer would keep counting the old time after the clock was set, or not count
    // a suspension at all.
    boundaryFd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (boundaryFd_ >= 0) {
        boundaryNotifier_ = std::make_unique<QSocketNotifier>(boundaryFd_, QSocketNotifier::Read);
        QObject::connect(boundaryNotifier_.get(), &QSocketNotifier::activated, [this] { boundaryReached(); });
    }
    // Where there is no such timer: a plain one, checked against the clock when it fires. It
    // never waits longer than a minute, so a clock set meanwhile is noticed at the next wake.
    boundaryTimer_.setSingleShot(true);
    boundaryTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&boundaryTimer_, &QTimer::timeout, [this] { boundaryReached(); });
    sinceTick_.start();
}

ClockTicks::~ClockTicks() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
    if (input_ != nullptr) input_->onInput = nullptr;
    boundaryNotifier_.reset();
    if (boundaryFd_ >= 0) close(boundaryFd_);
}

void ClockTicks::setSecondsMatter(std::function<bool()> secondsMatter) {
    secondsMatter_ = std::move(secondsMatter);
    armBoundary();
}

void ClockTicks::setInterval(int32_t ms) {
    if (poll_) return poll_->setInterval(ms);
    interval_ = ms;
    restart();
}

void ClockTicks::setEnabled(bool enabled) {
    if (poll_) return poll_->setEnabled(enabled);
    if (enabled == enabled_) return;
    enabled_ = enabled;
    restart();
}

void ClockTicks::restart() {
    if (!running()) {
        pending_.stop();
        disarmBoundary();
        return;
    }
    armBoundary();
    tickWithin(0);  // the face at once
}

void ClockTicks::changed() {
    if (poll_ || !running()) return;
    armBoundary();  // the second hand may have been turned on or off
    input_->touched();
    inputArrived();
}

int ClockTicks::spacingMs() const { return std::max<int>(interval_, kTimer1MinimumMs); }

void ClockTicks::tickWithin(int ms) {
    if (!running()) return;
    if (pending_.isActive() && pending_.remainingTime() <= ms) return;
    pending_.start(std::max(ms, 0));
}

void ClockTicks::inputArrived() {
    if (!running()) return;
    const qint64 since = sinceTick_.elapsed();
    tickWithin(since >= spacingMs() ? 0 : static_cast<int>(spacingMs() - since));
}

void ClockTicks::fire() {
    if (!running()) return;
    sinceTick_.restart();
    armBoundary();
    onTick_();
    pollWhileInZone();
}

void ClockTicks::pollWhileInZone() {
    if (!watch_ || !running()) return;
    const std::optional<TickWatch> zone = watch_();
    const std::optional<Pointer> p = input_->sample();  // the tick's own, unless input came since
    if (!zone || !p || !inHideZone(*zone, POINT{p->x, p->y})) return;
    input_->touched();
    tickWithin(spacingMs());
}

void ClockTicks::armBoundary() {
    if (poll_ || !running()) return;
    const bool seconds = secondsMatter_ && secondsMatter_();
    const int period = seconds ? 1 : 60;
    if (period == armedPeriod_) return;  // armed already
    armedPeriod_ = period;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t next = seconds ? now.tv_sec + 1 : nextMinute(now.tv_sec);
    if (boundaryFd_ >= 0) {
        itimerspec at{};
        at.it_value.tv_sec = next;      // on the second itself: the tick reads the new second
        at.it_interval.tv_sec = period;  // and on every boundary after it, until the clock is set
        if (timerfd_settime(boundaryFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0) return;
        // A kernel without the cancel on setting: the plain timer from now on. (This may run in
        // the notifier's own handler.)
        boundaryNotifier_->setEnabled(false);
        boundaryNotifier_.release()->deleteLater();
        close(boundaryFd_);
        boundaryFd_ = -1;
    }
    plainBoundary_ = next;
    const int64_t ns = (static_cast<int64_t>(next) - now.tv_sec) * 1000000000 - now.tv_nsec;
    boundaryTimer_.start(static_cast<int>(ns / 1000000) + 1);
}

void ClockTicks::disarmBoundary() {
    armedPeriod_ = 0;
    if (boundaryFd_ >= 0) {
        const itimerspec off{};
        timerfd_settime(boundaryFd_, 0, &off, nullptr);
    }
    boundaryTimer_.stop();
}

void ClockTicks::boundaryReached() {
    if (boundaryFd_ >= 0) {
        // The expiry count; ECANCELED when the clock was set: the boundaries are chosen anew
        // from the clock as it stands, and the tick comes at once.
        uint64_t expiries = 0;
        if (read(boundaryFd_, &expiries, sizeof expiries) < 0) {
            if (errno != ECANCELED) return;
            armedPeriod_ = 0;
        }
    } else {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        armedPeriod_ = 0;  // a single wake: the next one is armed below
        if (now.tv_sec < plainBoundary_ && plainBoundary_ - now.tv_sec <= 60) {
            armBoundary();  // woke early
            return;
        }
    }
    armBoundary();
    // The tick at once, in this handler: a tick that was pending is served by it as well. (The
    // notifier is delivered again inside the loops that the tick opens.)
    pending_.stop();
    fire();
}

bool ClockTicks::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    switch (e->response_type & 0x7f) {
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            input_->touched();
            inputArrived();
            break;
        case XCB_GE_GENERIC: {
            const auto* ge = static_cast<const xcb_ge_generic_event_t*>(message);
            if (qtInputOpcode_ != 0 && ge->extension == qtInputOpcode_ &&
                (ge->event_type == XCB_INPUT_MOTION || ge->event_type == XCB_INPUT_ENTER ||
                 ge->event_type == XCB_INPUT_LEAVE)) {
                input_->touched();
                inputArrived();
            }
            break;
        }
        default: break;
    }
    return false;  // Qt handles every event as before
}

}  // namespace tw::qt
