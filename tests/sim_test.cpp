// The sim backend itself, where it could lie to the behaviour tests: its calendar and its timers.
#include "null_events.h"
#include "sim_fixture.h"

namespace tw::test {
namespace {

TEST(SimClock, CalendarAndWeekdayAreRight) {
    struct Case {
        int y, mo, d;
        uint16_t dow;
    } cases[] = {
        {1970, 1, 1, 4},   {2000, 2, 29, 2}, {2026, 12, 20, 0}, {2026, 12, 19, 6},
        {2024, 12, 31, 2}, {1601, 1, 1, 1},  {2100, 3, 1, 1},   {1969, 12, 31, 3},
    };
    for (const Case& c : cases) {
        const SYSTEMTIME st =
            sim::SimPlatform::toSystemTime(sim::SimPlatform::fromCivil(c.y, c.mo, c.d, 23, 59, 58, 7));
        EXPECT_EQ(st.wYear, c.y);
        EXPECT_EQ(st.wMonth, c.mo);
        EXPECT_EQ(st.wDay, c.d);
        EXPECT_EQ(st.wDayOfWeek, c.dow) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(st.wHour, 23);
        EXPECT_EQ(st.wMinute, 59);
        EXPECT_EQ(st.wSecond, 58);
        EXPECT_EQ(st.wMilliseconds, 7);
    }
    // One millisecond on from New Year's Eve's last one.
    const SYSTEMTIME next =
        sim::SimPlatform::toSystemTime(sim::SimPlatform::fromCivil(2026, 12, 31, 23, 59, 59, 999) + 1);
    EXPECT_EQ(next.wYear, 2027);
    EXPECT_EQ(next.wMonth, 1);
    EXPECT_EQ(next.wDay, 1);
    EXPECT_EQ(next.wHour, 0);
}

// Counts the Timer2 ticks the sim delivers.
struct Counter final : NullEvents {
    int timer2 = 0;
    void Timer2_Timer() override { ++timer2; }
};

TEST(SimTimers, IntervalZeroNeverTicksAndEnablingStartsAFullInterval) {
    TempFolder tmp;
    sim::SimPlatform p(tmp.path());
    Counter c;
    p.attach(&c);
    p.SetTimerEnabled(TimerId::Timer2, true);
    p.advance(100000);
    EXPECT_EQ(c.timer2, 0) << "Interval 0: no ticks while enabled";
    p.SetTimerInterval(TimerId::Timer2, 1000);
    p.advance(2500);
    EXPECT_EQ(c.timer2, 2);
    p.SetTimerEnabled(TimerId::Timer2, false);
    p.SetTimerEnabled(TimerId::Timer2, true);  // 500 ms after the last tick: a full second from now
    p.advance(999);
    EXPECT_EQ(c.timer2, 2);
    p.advance(1);
    EXPECT_EQ(c.timer2, 3);
    p.SetTimerEnabled(TimerId::Timer2, false);
    p.advance(5000);
    EXPECT_EQ(c.timer2, 3);
}

TEST(SimTimers, Timer1TicksOnlyWhileEnabled) {
    TempFolder tmp;
    sim::SimPlatform p(tmp.path());
    Counter c;
    p.attach(&c);
    EXPECT_FALSE(p.tick()) << "not yet enabled";
    p.SetTimerInterval(TimerId::Timer1, 1);
    p.SetTimerEnabled(TimerId::Timer1, true);
    EXPECT_TRUE(p.tick());
    p.UnloadForm();
    EXPECT_FALSE(p.tick()) << "the window is gone";
}

}  // namespace
}  // namespace tw::test
