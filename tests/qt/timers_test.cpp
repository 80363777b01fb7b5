// The form timers of the desktop backend on a clock the test steps: Timer1's ticks at once, on
// second and minute boundaries, after input (spaced by the Interval), after a setting of the
// clock, and the poll where there are no input events; Timer2's plain interval.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/x11/pointer.h"
#include "stepped_clock.h"

namespace tw::qt::test {
namespace {

constexpr time_t kAt1200 = 1797768000;  // 2026-12-20 12:00:00 UTC
using Ms = std::vector<int64_t>;

// The time zone for one test.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone() {
        if (old_.empty()) unsetenv("TZ");
        else setenv("TZ", old_.c_str(), 1);
        tzset();
    }

private:
    std::string old_;
};

// Timer1 as the program sets it up: Interval 1, enabled, then told whether seconds show. The
// clock starts at 12:00:30.250 UTC.
class Timer1 : public ::testing::Test {
protected:
    TimeZone utc{"UTC"};
    SteppedClock clock{kAt1200 + 30, 250};
    SteppedInput input;
    Ms ticks;  // the monotonic milliseconds of each tick
    std::unique_ptr<ClockTicks> timer1;

    void start(bool secondsShown, TickInput* in) {
        timer1 = std::make_unique<ClockTicks>([this] { ticks.push_back(clock.nowMs()); }, in, clock);
        timer1->setInterval(1);
        timer1->setEnabled(true);
        timer1->setSecondsShown(secondsShown);
    }
    void start(bool secondsShown) { start(secondsShown, &input); }
    // Input events every `everyMs` from now until `untilMs`.
    void inputUntil(int64_t untilMs, int everyMs) {
        while (clock.nowMs() + everyMs <= untilMs) {
            clock.advance(everyMs);
            input.arrive();
        }
    }
};

TEST_F(Timer1, TicksOnEachBoundaryOfTheShownTime) {
    struct Case {
        const char* what;
        bool hasRealTimeWake;
        bool secondsShown;
        int64_t runMs;
        Ms ticks;
    } cases[] = {
        // The real-time wake comes on the boundary itself: 12:00:31 is 750 ms away.
        {"seconds", true, true, 3000, {0, 750, 1750, 2750}},
        {"minutes", true, false, 150000, {0, 29750, 89750, 149750}},
        // The plain timer waits a millisecond past the boundary, so that the clock has reached it.
        {"seconds, plain timer", false, true, 3000, {0, 751, 1751, 2751}},
        {"minutes, plain timer", false, false, 150000, {0, 29751, 89751, 149751}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.setRealTime(kAt1200 + 30, 250);
        clock.hasRealTimeWake = c.hasRealTimeWake;
        ticks.clear();
        const int64_t t0 = clock.nowMs();
        start(c.secondsShown);
        clock.advance(c.runMs);
        for (int64_t& t : ticks) t -= t0;
        EXPECT_EQ(ticks, c.ticks) << "the first at once, then one on each boundary, none between";
        timer1.reset();
    }
}

TEST_F(Timer1, MinuteBoundaryIsTheLocalOneInAZoneOffsetBySeconds) {
    const TimeZone zone("<+000030>-00:00:30");  // local time is UTC + 30 s: 12:00:30.250 UTC is 12:01:00.250
    start(false);
    clock.advance(60000);
    EXPECT_EQ(ticks, (Ms{0, 59750})) << "12:02:00 local, not 12:01:00 UTC";
}

TEST_F(Timer1, TogglingTheSecondHandChoosesTheNextBoundaryAnew) {
    start(false);
    clock.advance(1000);  // 12:00:31.250
    EXPECT_EQ(ticks, Ms{0});
    timer1->setSecondsShown(true);
    clock.advance(2000);  // 12:00:33.250
    EXPECT_EQ(ticks, (Ms{0, 1750, 2750})) << "every second from the next one on";
    timer1->setSecondsShown(false);
    clock.advance(60000);
    EXPECT_EQ(ticks, (Ms{0, 1750, 2750, 29750})) << "back to the minute: 12:01:00";
    EXPECT_EQ(clock.armedWakes(), 1);
}

TEST_F(Timer1, InputTicksComeAtMostOncePerSpacingAndOnceAfterTheLast) {
    start(false);
    clock.advance(5);
    input.arrive();  // 5 ms after the first tick: due when 15 ms have passed since it
    clock.advance(3);
    input.arrive();  // a tick is due sooner already: nothing more
    clock.advance(12);
    EXPECT_EQ(ticks, (Ms{0, 15}));
    clock.advance(8);
    input.arrive();  // 13 ms after the last tick
    clock.advance(10);
    EXPECT_EQ(ticks, (Ms{0, 15, 30}));
    clock.advance(62);
    input.arrive();  // long after the last tick: at once
    clock.advance(0);
    EXPECT_EQ(ticks, (Ms{0, 15, 30, 100}));
    // A burst of motion every 2 ms for 60 ms: one tick per 15 ms, the last one after the burst.
    ticks.clear();
    inputUntil(160, 2);
    clock.advance(1000);
    EXPECT_EQ(ticks, (Ms{115, 130, 145, 160, 175}));
    EXPECT_EQ(input.touches, 0) << "its own events need no telling";
}

TEST_F(Timer1, TheBoundaryTickServesTheInputTickDueAfterIt) {
    start(true);
    clock.advance(740);
    input.arrive();  // at once: 740
    clock.advance(5);
    input.arrive();  // due at 755, after the boundary at 750
    clock.advance(200);
    EXPECT_EQ(ticks, (Ms{0, 740, 750})) << "the pointer as of 750 is the latest there is";
}

TEST_F(Timer1, TheIntervalSpacesTheInputTicks) {
    start(false);
    timer1->setInterval(100);  // the tick at once is due already: no second one
    clock.advance(1);
    inputUntil(250, 10);
    clock.advance(1000);
    EXPECT_EQ(ticks, (Ms{0, 100, 200, 300}));
}

TEST_F(Timer1, AnEventTheCoreHandledTicksAndTellsTheInput) {
    start(false);
    clock.advance(40);
    timer1->changed();
    clock.advance(0);
    EXPECT_EQ(ticks, (Ms{0, 40}));
    EXPECT_EQ(input.touches, 1) << "the next sample asks the server";
}

TEST_F(Timer1, MotionOnTheProgramsOwnWindowsCounts) {
    // Qt's connection's events are handed in here, to the filter the pointer query puts on it
    // while it is watched, wired as it wires it.
    ticks.clear();
    timer1 = std::make_unique<ClockTicks>([this] { ticks.push_back(clock.nowMs()); }, &input, clock);
    QtWindowMotion qtMotion(input.inputOpcode(), [this] {
        input.touched();
        input.arrive();
    });
    timer1->setInterval(1);
    timer1->setEnabled(true);
    clock.advance(100);
    xcb_motion_notify_event_t motion{};
    motion.response_type = XCB_MOTION_NOTIFY;
    EXPECT_FALSE(qtMotion.nativeEventFilter("xcb_generic_event_t", &motion, nullptr)) << "Qt handles it as well";
    clock.advance(0);
    xcb_ge_generic_event_t other{};  // an XInput event of another extension's number
    other.response_type = XCB_GE_GENERIC;
    other.extension = static_cast<uint8_t>(input.inputOpcode() + 1);
    other.event_type = XCB_INPUT_MOTION;
    clock.advance(100);
    qtMotion.nativeEventFilter("xcb_generic_event_t", &other, nullptr);
    clock.advance(0);
    xcb_ge_generic_event_t xi = other;  // XInput motion over the clock's window
    xi.extension = input.inputOpcode();
    qtMotion.nativeEventFilter("xcb_generic_event_t", &xi, nullptr);
    clock.advance(0);
    EXPECT_EQ(ticks, (Ms{0, 100, 200}));
    EXPECT_EQ(input.touches, 2);
}

TEST_F(Timer1, ASetClockTicksAtOnceAndChoosesTheBoundariesAnew) {
    start(false);
    clock.advance(1000);
    clock.setRealTime(kAt1200 + 5 * 60 + 59, 500);  // forward to 12:05:59.500
    clock.advance(0);
    EXPECT_EQ(ticks, (Ms{0, 1000})) << "at once";
    clock.advance(500);
    EXPECT_EQ(ticks, (Ms{0, 1000, 1500})) << "12:06:00 of the new time";
    clock.setRealTime(kAt1200 - 3600 + 10);  // back to 11:00:10
    clock.advance(60000);
    EXPECT_EQ(ticks, (Ms{0, 1000, 1500, 1500, 51500})) << "at once, then 11:01:00; none on the old schedule";
}

TEST_F(Timer1, WithoutTheWakeASetClockIsNoticedAtTheNextWake) {
    clock.hasRealTimeWake = false;
    start(false);
    clock.advance(1000);                   // 12:00:31.250
    clock.setRealTime(kAt1200 + 21, 250);  // back by 10 s
    clock.advance(29000);
    EXPECT_EQ(ticks, Ms{0}) << "the plain timer woke early: it waits for 12:01:00";
    clock.advance(11000);
    EXPECT_EQ(ticks, (Ms{0, 39751}));
    clock.setRealTime(kAt1200 + 3600);  // forward to 13:00:00.000
    clock.advance(60000);
    EXPECT_EQ(ticks, (Ms{0, 39751, 99751})) << "the next wake finds the boundary passed";
}

TEST_F(Timer1, AKernelThatCannotCancelOnSettingFallsBackToThePlainTimer) {
    clock.wakeCancelsOnSet = false;
    start(true);
    clock.advance(2000);
    EXPECT_EQ(ticks, (Ms{0, 751, 1751}));
}

TEST_F(Timer1, WithoutInputEventsItPollsEvery15Ms) {
    for (const bool watchable : {false, true}) {
        SCOPED_TRACE(watchable ? "no input events" : "no input source");
        input.available = false;
        ticks.clear();
        const int64_t t0 = clock.nowMs();
        start(true, watchable ? &input : nullptr);
        clock.advance(61);
        for (int64_t& t : ticks) t -= t0;
        EXPECT_EQ(ticks, (Ms{15, 30, 45, 60})) << "a full interval first, as the form runtime's timer";
        EXPECT_EQ(clock.armedWakes(), 0) << "no boundary wake";
        timer1->setEnabled(false);
        EXPECT_EQ(clock.activeTimers(), 0);
        timer1.reset();
    }
}

// A warp moves the pointer with no raw motion: while a tick found the pointer in the hide zone,
// the next one comes 15 ms later by itself, until a tick finds it gone.
TEST_F(Timer1, WhileThePointerIsInTheZoneItTicksEvery15Ms) {
    start(false);
    timer1->setWatch([] { return std::optional<TickWatch>(TickWatch{100, 100, 187, 187}); });
    clock.advance(100);
    EXPECT_EQ(ticks, (Ms{0})) << "outside the zone: no poll";
    input.at = POINT{150, 150};
    input.arrive();  // moved in: at once, then every 15 ms with no input at all
    clock.advance(50);
    EXPECT_EQ(ticks, (Ms{0, 100, 115, 130, 145}));
    input.at = POINT{187, 150};  // warped out at 150, onto the zone's edge: outside it
    clock.advance(100);
    EXPECT_EQ(ticks, (Ms{0, 100, 115, 130, 145, 160})) << "the tick that saw it gone is the last";
    input.at.reset();  // the pointer cannot be asked: no poll either
    input.arrive();    // at 250
    clock.advance(100);
    EXPECT_EQ(ticks, (Ms{0, 100, 115, 130, 145, 160, 250}));
}

TEST_F(Timer1, NoTickAndNoWakeWhileDisabledOrAtIntervalZero) {
    for (const bool zeroInterval : {false, true}) {
        SCOPED_TRACE(zeroInterval ? "Interval 0" : "disabled");
        ticks.clear();
        start(true);
        clock.advance(0);
        if (zeroInterval) timer1->setInterval(0);
        else timer1->setEnabled(false);
        input.arrive();
        timer1->changed();
        const int64_t stopped = clock.nowMs();
        clock.advance(120000);
        EXPECT_EQ(ticks, Ms{stopped});
        EXPECT_EQ(clock.activeTimers(), 0);
        EXPECT_EQ(clock.armedWakes(), 0);
        if (zeroInterval) timer1->setInterval(1);
        else timer1->setEnabled(true);
        clock.advance(0);
        EXPECT_EQ(ticks.size(), 2u) << "a tick at once when it runs again";
        timer1.reset();
        EXPECT_FALSE(input.watched()) << "the input source is let go";
    }
}

TEST_F(Timer1, WhileHeldNoTickRunsAndTheNextInputOrBoundaryBringsOne) {
    // Held between a drag's release and the core's reading of the new place.
    for (const bool polls : {false, true}) {
        SCOPED_TRACE(polls ? "polling" : "on input");
        ticks.clear();
        input.available = !polls;
        start(false);
        clock.advance(polls ? 15 : 0);  // the first tick
        ASSERT_EQ(ticks.size(), 1u);
        timer1->hold(true);
        if (!polls) input.arrive();
        clock.advance(30000);  // past the minute boundary at 12:01:00
        EXPECT_EQ(ticks.size(), 1u) << "no tick while held";
        timer1->hold(false);
        timer1->changed();  // the core handled the press
        clock.advance(polls ? 15 : 0);
        EXPECT_EQ(ticks.size(), 2u) << "the tick comes again";
        const size_t before = ticks.size();
        clock.advance(60000);
        EXPECT_GE(ticks.size(), before + 1) << "and the boundaries after it";
        timer1.reset();
    }
}

TEST_F(Timer1, TicksGoOnInsideTheLoopsATickOpens) {
    bool opened = false;
    timer1 = std::make_unique<ClockTicks>(
        [this, &opened] {
            ticks.push_back(clock.nowMs());
            if (opened) return;
            opened = true;  // the first tick opens a box for 100 ms, while the pointer moves
            for (int i = 0; i < 10; ++i) {
                clock.advance(10);
                input.arrive();
            }
        },
        &input, clock);
    timer1->setInterval(1);
    timer1->setEnabled(true);
    clock.advance(0);
    EXPECT_EQ(ticks, (Ms{0, 15, 30, 45, 60, 75, 90}));
}

// ---- Timer2 ----

TEST(FormTimer, IntervalAndEnabledAsTheFormRuntimeHasThem) {
    SteppedClock clock;
    Ms ticks;
    FormTimer timer(
        1, Qt::PreciseTimer, [&] { ticks.push_back(clock.nowMs()); }, clock);
    timer.setInterval(100);
    clock.advance(500);
    EXPECT_EQ(ticks, Ms{}) << "not enabled yet";
    timer.setEnabled(true);
    clock.advance(250);
    EXPECT_EQ(ticks, (Ms{600, 700})) << "a full interval first";
    timer.setEnabled(true);  // no change: the count goes on
    clock.advance(50);
    EXPECT_EQ(ticks, (Ms{600, 700, 800}));
    clock.advance(30);
    timer.setInterval(100);  // the count starts anew
    clock.advance(150);
    EXPECT_EQ(ticks, (Ms{600, 700, 800, 930}));
    timer.setInterval(0);
    clock.advance(1000);
    EXPECT_EQ(ticks.size(), 4u) << "Interval 0: none while enabled";
    timer.setInterval(50);
    timer.setEnabled(false);
    clock.advance(1000);
    EXPECT_EQ(ticks.size(), 4u) << "none while disabled";
}

TEST(FormTimer, ShortIntervalsWaitTheMinimum) {
    SteppedClock clock;
    Ms ticks;
    FormTimer timer(
        15, Qt::PreciseTimer, [&] { ticks.push_back(clock.nowMs()); }, clock);
    timer.setInterval(1);
    timer.setEnabled(true);
    clock.advance(45);
    EXPECT_EQ(ticks, (Ms{15, 30, 45}));
}

}  // namespace
}  // namespace tw::qt::test
