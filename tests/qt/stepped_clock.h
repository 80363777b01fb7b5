// A clock and an input source for the form timers that a test steps by hand: time moves only in
// advance(), timers and the real-time wake fire there in the order they fall due, and input
// events come when the test says.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/qt/timers.h"

namespace tw::qt::test {

class SteppedClock final : public TickClock {
public:
    // The real-time clock starts at `realSeconds` + `realMs`; the monotonic count at 0.
    explicit SteppedClock(time_t realSeconds = 0, int realMs = 0)
        : realNs_(static_cast<int64_t>(realSeconds) * kSecond + int64_t{realMs} * 1000000) {}

    // What the system offers: with no real-time wake, the form timers use a plain timer; with
    // one that cannot cancel on setting, arming it fails.
    bool hasRealTimeWake = true;
    bool wakeCancelsOnSet = true;

    // ---- stepping ----
    int64_t nowMs() const { return monoNs_ / 1000000; }
    // Moves both clocks on by `ms`, firing every timer and wake that falls due meanwhile (and
    // those due now), each at its moment.
    void advance(int64_t ms) {
        const int64_t end = monoNs_ + ms * 1000000;
        for (int fired = 0;; ++fired) {
            ASSERT_LT(fired, 100000) << "timers keep firing without time passing";
            Due next = nextDue();
            if (next.atNs > end) break;
            realNs_ += next.atNs - monoNs_;
            monoNs_ = next.atNs;
            next.fire();
        }
        if (end <= monoNs_) return;  // a nested advance went further
        realNs_ += end - monoNs_;
        monoNs_ = end;
    }
    // Sets the real-time clock (the monotonic count goes on): an armed wake comes at once.
    void setRealTime(time_t seconds, int ms = 0) {
        realNs_ = static_cast<int64_t>(seconds) * kSecond + int64_t{ms} * 1000000;
        for (Wake* w : wakes_)
            if (w->armed) w->cancelled = true;
    }

    // ---- TickClock ----
    timespec realTime() override {
        timespec t{};
        t.tv_sec = static_cast<time_t>(realNs_ / kSecond);
        t.tv_nsec = static_cast<long>(realNs_ % kSecond);
        return t;
    }
    int64_t monotonicMs() override { return nowMs(); }
    std::unique_ptr<TickTimer> timer(bool singleShot, Qt::TimerType, std::function<void()> onTimeout) override {
        return std::make_unique<Timer>(*this, singleShot, std::move(onTimeout));
    }
    std::unique_ptr<RealTimeWake> realTimeWake(std::function<void(bool)> onWake) override {
        if (!hasRealTimeWake) return nullptr;
        return std::make_unique<Wake>(*this, std::move(onWake));
    }

    // Timers and wakes that would fire if time went on (the poll counts, an idle clock's wake).
    int activeTimers() const {
        return static_cast<int>(
            std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return t->active; }));
    }
    int armedWakes() const {
        return static_cast<int>(std::count_if(wakes_.begin(), wakes_.end(), [](const Wake* w) { return w->armed; }));
    }

private:
    static constexpr int64_t kSecond = 1000000000;

    struct Timer final : TickTimer {
        Timer(SteppedClock& c, bool single, std::function<void()> f)
            : clock(c), singleShot(single), onTimeout(std::move(f)) {
            clock.timers_.push_back(this);
        }
        ~Timer() override { std::erase(clock.timers_, this); }
        void start(int ms) override {
            active = true;
            intervalNs = int64_t{ms} * 1000000;
            dueNs = clock.monoNs_ + intervalNs;
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }
        int remainingMs() const override {
            return static_cast<int>(std::max<int64_t>(dueNs - clock.monoNs_, 0) / 1000000);
        }
        SteppedClock& clock;
        bool singleShot;
        std::function<void()> onTimeout;
        bool active = false;
        int64_t intervalNs = 0, dueNs = 0;
    };

    struct Wake final : RealTimeWake {
        Wake(SteppedClock& c, std::function<void(bool)> f) : clock(c), onWake(std::move(f)) {
            clock.wakes_.push_back(this);
        }
        ~Wake() override { std::erase(clock.wakes_, this); }
        bool arm(time_t first, int period) override {
            if (!clock.wakeCancelsOnSet) {
                dead = true;
                armed = false;
            }
            if (dead) return false;
            armed = true;
            cancelled = false;
            nextRealNs = static_cast<int64_t>(first) * kSecond;
            periodNs = int64_t{period} * kSecond;
            return true;
        }
        void disarm() override { armed = cancelled = false; }
        SteppedClock& clock;
        std::function<void(bool)> onWake;
        bool armed = false, cancelled = false, dead = false;
        int64_t nextRealNs = 0, periodNs = 0;
    };

    struct Due {
        int64_t atNs = std::numeric_limits<int64_t>::max();
        std::function<void()> fire;
    };

    Due nextDue() {
        Due d;
        for (Timer* t : timers_)
            if (t->active && t->dueNs < d.atNs) {
                d.atNs = std::max(t->dueNs, monoNs_);
                d.fire = [t] {
                    if (t->singleShot) t->active = false;
                    else t->dueNs += std::max<int64_t>(t->intervalNs, 1);
                    t->onTimeout();
                };
            }
        for (Wake* w : wakes_) {
            if (!w->armed) continue;
            // A set clock ends the wait at once; else the boundary on the real-time clock.
            const int64_t at = w->cancelled ? monoNs_ : monoNs_ + std::max<int64_t>(w->nextRealNs - realNs_, 0);
            if (at < d.atNs) {
                d.atNs = at;
                d.fire = [this, w] {
                    const bool set = w->cancelled;
                    w->cancelled = false;
                    if (!set)  // the following boundary, past every one reached
                        while (w->nextRealNs <= realNs_) w->nextRealNs += w->periodNs;
                    w->onWake(set);
                };
            }
        }
        return d;
    }

    int64_t monoNs_ = 0;
    int64_t realNs_;
    std::vector<Timer*> timers_;
    std::vector<Wake*> wakes_;
};

// Input events as the test makes them.
class SteppedInput final : public TickInput {
public:
    bool available = true;    // false: no input events to be had (no XInput 2)
    int touches = 0;          // touched() calls
    std::optional<POINT> at;  // where the pointer is; nullopt: unknown

    // An input event arrives.
    void arrive() {
        ASSERT_TRUE(onInput_) << "not watched";
        onInput_();
    }
    bool watched() const { return static_cast<bool>(onInput_); }

    bool watch(std::function<void()> onInput) override {
        if (!available) return false;
        onInput_ = std::move(onInput);
        return true;
    }
    void unwatch() override { onInput_ = nullptr; }
    void touched() override { ++touches; }
    uint8_t inputOpcode() const override { return 131; }
    std::optional<POINT> pointerAt() override { return at; }

private:
    std::function<void()> onInput_;
};

}  // namespace tw::qt::test
