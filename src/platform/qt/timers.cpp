// The form timers: Timer2's plain interval timer and Timer1's ticks on input and time boundaries.
#include "platform/qt/timers.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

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

SYSTEMTIME localTime(const timespec& at) {
    tm t{};
    localtime_r(&at.tv_sec, &t);
    SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(t.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(t.tm_wday);
    st.wDay = static_cast<uint16_t>(t.tm_mday);
    st.wHour = static_cast<uint16_t>(t.tm_hour);
    st.wMinute = static_cast<uint16_t>(t.tm_min);
    st.wSecond = static_cast<uint16_t>(std::min(t.tm_sec, 59));
    st.wMilliseconds = static_cast<uint16_t>(at.tv_nsec / 1000000);
    return st;
}

// ---- the system's clocks and timers ----

namespace {

class SystemTimer final : public TickTimer {
public:
    SystemTimer(bool singleShot, Qt::TimerType type, std::function<void()> onTimeout) {
        timer_.setSingleShot(singleShot);
        timer_.setTimerType(type);
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTimeout));
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    int remainingMs() const override { return timer_.remainingTime(); }

private:
    QTimer timer_;
};

// The real-time clock's own timer wakes at the boundary itself and when the clock is set; a
// monotonic timer would keep counting the old time after the clock was set, or not count a
// suspension at all.
class SystemRealTimeWake final : public RealTimeWake {
public:
    SystemRealTimeWake(int fd, std::function<void(bool)> onWake) : fd_(fd), onWake_(std::move(onWake)) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { reached(); });
    }
    ~SystemRealTimeWake() override {
        notifier_.reset();
        if (fd_ >= 0) close(fd_);
    }

    bool arm(time_t first, int period) override {
        if (fd_ < 0) return false;
        itimerspec at{};
        at.it_value.tv_sec = first;      // on the second itself: the tick reads the new second
        at.it_interval.tv_sec = period;  // and on every boundary after it, until the clock is set
        if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0) return true;
        // A kernel without the cancel on setting: dead from now on. (This may run in the
        // notifier's own handler, so the notifier stays, disabled.)
        notifier_->setEnabled(false);
        close(fd_);
        fd_ = -1;
        return false;
    }

    void disarm() override {
        if (fd_ < 0) return;
        const itimerspec off{};
        timerfd_settime(fd_, 0, &off, nullptr);
    }

private:
    void reached() {
        // The expiry count; ECANCELED when the clock was set.
        uint64_t expiries = 0;
        if (read(fd_, &expiries, sizeof expiries) >= 0) onWake_(false);
        else if (errno == ECANCELED) onWake_(true);
    }

    int fd_;
    std::function<void(bool)> onWake_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

class SystemClock final : public TickClock {
public:
    timespec realTime() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now;
    }
    int64_t monotonicMs() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    std::unique_ptr<TickTimer> timer(bool singleShot, Qt::TimerType type, std::function<void()> onTimeout) override {
        return std::make_unique<SystemTimer>(singleShot, type, std::move(onTimeout));
    }
    std::unique_ptr<RealTimeWake> realTimeWake(std::function<void(bool clockSet)> onWake) override {
        const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0) return nullptr;
        return std::make_unique<SystemRealTimeWake>(fd, std::move(onWake));
    }
};

}  // namespace

TickClock& TickClock::system() {
    static SystemClock clock;
    return clock;
}

// ---- FormTimer ----

FormTimer::FormTimer(int minimumMs, Qt::TimerType type, std::function<void()> onTick, TickClock& clock)
    : timer_(clock.timer(false, type, [this] { fire(); })), minimumMs_(minimumMs), onTick_(std::move(onTick)) {}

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
    if (enabled_ && interval_ > 0) timer_->start(std::max<int>(interval_, minimumMs_));
    else timer_->stop();
}

void FormTimer::fire() {
    // Qt never delivers a timer inside its own handler; the tick must go on inside the boxes,
    // menus and drags that its handler opens, so the timer is armed anew before the handler runs.
    restart();
    onTick_();
}

// ---- ClockTicks ----

ClockTicks::ClockTicks(std::function<void()> onTick, TickInput* input, TickClock& clock)
    : clock_(clock), onTick_(std::move(onTick)), input_(input) {
    if (input_ == nullptr || !input_->watch([this] { inputArrived(); })) {
        input_ = nullptr;
        poll_ = std::make_unique<FormTimer>(
            kTimer1MinimumMs, Qt::PreciseTimer,
            [this] {
                if (!held_) onTick_();
            },
            clock_);
        return;
    }

    // A single-shot timer is stopped before its handler runs, so a tick due inside the boxes
    // and menus that the tick opens starts it anew and comes in their loops.
    pending_ = clock_.timer(true, Qt::PreciseTimer, [this] { fire(); });

    realTimeWake_ = clock_.realTimeWake([this](bool clockSet) { boundaryReached(clockSet); });
    realTimeWakeWorks_ = realTimeWake_ != nullptr;
    // Where there is no such wake: a plain timer, checked against the clock when it fires. It
    // never waits longer than a minute, so a clock set meanwhile is noticed at the next wake.
    boundaryTimer_ = clock_.timer(true, Qt::PreciseTimer, [this] { plainBoundaryReached(); });
    lastTickMs_ = clock_.monotonicMs();
}

ClockTicks::~ClockTicks() {
    if (input_ != nullptr) input_->unwatch();
}

void ClockTicks::setSecondsShown(bool shown) {
    secondsShown_ = shown;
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
        pending_->stop();
        disarmBoundary();
        return;
    }
    armBoundary();
    tickWithin(0);  // the face at once
}

void ClockTicks::changed() {
    if (poll_ || !running()) return;
    input_->touched();
    inputArrived();
}

int ClockTicks::spacingMs() const { return std::max<int>(interval_, kTimer1MinimumMs); }

void ClockTicks::tickWithin(int ms) {
    if (!running()) return;
    if (pending_->isActive() && pending_->remainingMs() <= ms) return;
    pending_->start(std::max(ms, 0));
}

void ClockTicks::inputArrived() {
    if (!running()) return;
    const int64_t since = clock_.monotonicMs() - lastTickMs_;
    tickWithin(since >= spacingMs() ? 0 : static_cast<int>(spacingMs() - since));
}

void ClockTicks::fire() {
    if (!running() || held_) return;
    lastTickMs_ = clock_.monotonicMs();
    armBoundary();
    onTick_();
    pollWhileInZone();
}

void ClockTicks::pollWhileInZone() {
    if (!watch_ || !running()) return;
    const std::optional<TickWatch> zone = watch_();
    const std::optional<POINT> p = input_ ? input_->pointerAt() : std::nullopt;
    // Before the core has a zone, or while the pointer cannot be asked, the next input or
    // boundary brings the tick. The input events come whatever window has the pointer: the
    // ticks hear of it shown or hidden.
    if (!zone || !p) return;
    // Not polling, the plan's boundary is the real-time wake's, armed already.
    if (!planTicks(zone, *p, /*hearsPointer=*/true, secondsShown_, localTime(clock_.realTime())).poll) return;
    input_->touched();
    tickWithin(spacingMs());
}

void ClockTicks::armBoundary() {
    if (poll_ || !running()) return;
    const bool seconds = secondsShown_;
    const int period = seconds ? 1 : 60;
    if (period == armedPeriod_) return;  // armed already
    armedPeriod_ = period;
    const timespec now = clock_.realTime();
    const time_t next = seconds ? now.tv_sec + 1 : nextMinute(now.tv_sec);
    if (realTimeWakeWorks_) {
        if (realTimeWake_->arm(next, period)) return;
        realTimeWakeWorks_ = false;  // the plain timer from now on
    }
    plainBoundary_ = next;
    const int64_t ns = (static_cast<int64_t>(next) - now.tv_sec) * 1000000000 - now.tv_nsec;
    boundaryTimer_->start(static_cast<int>(ns / 1000000) + 1);
}

void ClockTicks::disarmBoundary() {
    armedPeriod_ = 0;
    if (realTimeWakeWorks_) realTimeWake_->disarm();
    boundaryTimer_->stop();
}

void ClockTicks::boundaryReached(bool clockSet) {
    // The clock was set: the boundaries are chosen anew from the clock as it stands, and the
    // tick comes at once.
    if (clockSet) armedPeriod_ = 0;
    armBoundary();
    // The tick at once, in this handler: a tick that was pending is served by it as well. (The
    // wake is delivered again inside the loops that the tick opens.)
    pending_->stop();
    fire();
}

void ClockTicks::plainBoundaryReached() {
    const timespec now = clock_.realTime();
    armedPeriod_ = 0;  // a single wake: the next one is armed below
    if (now.tv_sec < plainBoundary_ && plainBoundary_ - now.tv_sec <= 60) {
        armBoundary();  // woke early
        return;
    }
    boundaryReached(false);
}

}  // namespace tw::qt
