// Timer1's delivery on a backend that lets the idle clock sleep, driven with the real clock on
// the sim backend: which events start and stop the poll, where the boundary wake is armed, and
// that the clock hides and comes back as it does under a tick every 15 ms.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/ticks.h"
#include "sim_fixture.h"

namespace tw::test {
namespace {

// The backend's side: the timers the delivery arms, on the sim clock. The window hears the
// pointer only where a real one does: over the disc, while shown.
struct Backend final : TickDelivery::Host {
    sim::SimPlatform& sim;
    Form1& form;
    TickDelivery ticks{*this};
    POINT sampled;                           // the pointer at the last tick
    int32_t timer1Every = 0;                 // the poll's period; 0: none
    int64_t timer1Due = 0, boundaryDue = 0;  // sim ms; 0: none
    int ticksRun = 0;

    Backend(sim::SimPlatform& s, Form1& f) : sim(s), form(f) {}

    void tick() override {
        sampled = sim.cursor;
        ++ticksRun;
        form.Timer1_Timer();
    }
    void setTimer1(int32_t ms) override {
        timer1Every = ms;
        timer1Due = ms > 0 ? sim.nowMs() + ms : 0;
    }
    void setBoundary(int32_t ms) override { boundaryDue = ms > 0 ? sim.nowMs() + ms : 0; }
    POINT tickPointer() override { return sampled; }
    bool hearsPointer() override { return sim.visible; }
    SYSTEMTIME now() override { return sim.Now(); }
    std::optional<TickWatch> watch() override { return form.Timer1_Watch(); }
    bool secondsShown() override { return !sim.secondsShown.empty() && sim.secondsShown.back(); }
    int32_t pollMs() override { return pollEvery; }
    int32_t pollEvery = kTickPollMs;  // the poll's period while it polls

    bool overDisc(POINT p) const {
        const int32_t wx = form.state().wx, wy = form.state().wy;
        const double dx = p.x - wx - 44.5, dy = p.y - wy - 44.5;
        return dx * dx + dy * dy <= 43.5 * 43.5;
    }
    // The pointer moves to p as a mouse or a warp moves it: a shown window hears it over the
    // disc, or when it leaves the disc.
    void pointerTo(POINT p) {
        const bool wasOver = overDisc(sim.cursor);
        sim.cursor = p;
        if (sim.visible && (overDisc(p) || wasOver)) ticks.pointerMessage();
    }
    // Time passes; the timers fire as they fall due.
    void run(int64_t ms) {
        const int64_t end = sim.nowMs() + ms;
        for (;;) {
            int64_t next = end;
            if (timer1Due != 0) next = std::min(next, timer1Due);
            if (boundaryDue != 0) next = std::min(next, boundaryDue);
            if (next >= end && !(next == end && (timer1Due == end || boundaryDue == end))) break;
            sim.advance(next - sim.nowMs());
            if (timer1Due != 0 && timer1Due <= sim.nowMs()) {
                timer1Due = sim.nowMs() + timer1Every;
                ticks.timer1Fired();
            } else if (boundaryDue != 0 && boundaryDue <= sim.nowMs()) {
                boundaryDue = 0;
                ticks.boundaryFired();
            }
        }
        sim.advance(end - sim.nowMs());
    }
    int64_t boundaryIn() const { return boundaryDue == 0 ? 0 : boundaryDue - sim.nowMs(); }
};

// One step of a path and what runs after it.
enum class Do { Pointer, CtrlDown, CtrlUp, Wait, SetClock, SecondHand, TrayToggle };
struct Step {
    Do what;
    POINT at{};        // Pointer: where to; SetClock: (minute, second)
    int64_t ms = 0;    // Wait: how long
    bool visible;      // then: the window's visible flag
    bool polling;      // then: the poll runs
    int64_t boundary;  // then: ms to the boundary wake; 0: none armed
};

struct PathCase {
    const char* name;
    bool secondHand;
    std::vector<Step> steps;
};

// The window at (200, 150): the zone is x 201..286, y 151..236; the disc's centre (244, 194).
// The clock starts at 10:20:30.250.
constexpr POINT kFar{700, 600}, kCentre{244, 194}, kCorner{203, 153}, kEdgeOut{287, 194};

const PathCase kPaths[] = {
    {"in over the disc, out again",
     false,
     {
         {Do::Pointer, kCentre, 0, false, true, 0},  // a pointer message: hidden at once, the poll runs
         {Do::Wait, {}, 100, false, true, 0},        // polls keep it hidden
         {Do::Pointer, kFar, 0, false, true, 0},     // a hidden window hears nothing: the poll
         {Do::Wait, {}, 15, true, false, 29635},     // ...sees it leave: shown, the minute wake armed
     }},
    {"in through the corner beside the disc",
     false,
     {
         {Do::Pointer, kCorner, 0, true, false, 29750},  // no pointer message there: still shown
         {Do::Pointer, kCentre, 0, false, true, 0},      // on to the disc: hidden
         {Do::Pointer, kCorner, 0, false, true, 0},      // back to the corner: the zone, still hidden
         {Do::Wait, {}, 45, false, true, 0},
         {Do::Pointer, kFar, 0, false, true, 0},
         {Do::Wait, {}, 15, true, false, 29690},
     }},
    {"over the disc's edge column, outside the zone",
     false,
     {
         {Do::Pointer, kEdgeOut, 0, true, false, 29750},  // a pointer message, a tick, no poll
         {Do::Pointer, {286, 194}, 0, false, true, 0},    // one pixel in: hidden
         {Do::Pointer, kEdgeOut, 0, false, true, 0},
         {Do::Wait, {}, 15, true, false, 29735},  // the poll brings it back and stops
     }},
    {"Ctrl held inside keeps it shown and polled, released hides",
     false,
     {
         {Do::CtrlDown, {}, 0, true, false, 29750},  // Ctrl alone outside: nothing to tick for
         {Do::Pointer, kCentre, 0, true, true, 0},   // in with Ctrl: shown, but the poll runs
         {Do::Wait, {}, 150, true, true, 0},
         {Do::CtrlUp, {}, 0, true, true, 0},
         {Do::Wait, {}, 15, false, true, 0},  // the poll sees Ctrl go: hidden
         {Do::CtrlDown, {}, 0, false, true, 0},
         {Do::Wait, {}, 15, true, true, 0},      // and come: shown, still polled
         {Do::Pointer, kFar, 0, true, true, 0},  // out with Ctrl (it heard the leave)
         {Do::Wait, {}, 15, true, false, 29555},
     }},
    {"idle, second hand off: one wake a minute",
     false,
     {
         {Do::Wait, {}, 29749, true, false, 1},
         {Do::Wait, {}, 1, true, false, 60000},  // 10:21:00.000: the minute's tick
         {Do::Wait, {}, 60000, true, false, 60000},
     }},
    {"idle, second hand on: one wake a second",
     true,
     {
         {Do::Wait, {}, 749, true, false, 1},
         {Do::Wait, {}, 1, true, false, 1000},
         {Do::Wait, {}, 1000, true, false, 1000},
     }},
    {"second hand turned on and off",
     false,
     {
         {Do::SecondHand, {}, 0, true, false, 750},
         {Do::SecondHand, {}, 0, true, false, 29750},
     }},
    {"clock set: the boundary anew from the new time",
     false,
     {
         {Do::SetClock, {59, 58}, 0, true, false, 1750},  // set to 10:59:58.250
         {Do::Wait, {}, 1750, true, false, 60000},
     }},
    {"hidden by the tray: polled, since a hidden window hears no pointer",
     false,
     {
         {Do::TrayToggle, {}, 0, false, true, 0},
         {Do::Pointer, kCentre, 0, false, true, 0},
         {Do::Wait, {}, 15, false, true, 0},  // the tick takes it for hidden under the pointer
         {Do::Pointer, kFar, 0, false, true, 0},
         {Do::Wait, {}, 15, true, false, 29720},  // and brings it back once it has left
     }},
};

class TickPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(TickPaths, TimersAndWindowFollowThePath) {
    const PathCase& c = GetParam();
    Rig rig(std::string("[wx]\r\nwx=200\r\n[wy]\r\nwy=150\r\n[seh]\r\nseh=") + (c.secondHand ? "1" : "0") + "\r\n");
    rig.sim.setTime(2026, 12, 20, 10, 20, 30, 250);
    rig.sim.cursor = kFar;
    Backend b(rig.sim, rig.form);
    b.ticks.setTimer(1, true);
    b.run(15);  // the first tick, at the timer's own rate; from then on, the plan
    ASSERT_EQ(b.ticksRun, 1);
    rig.sim.setTime(2026, 12, 20, 10, 20, 30, 250);
    b.ticks.clockChanged();
    ASSERT_EQ(b.boundaryIn(), c.secondHand ? 750 : 29750);
    int i = 0;
    for (const Step& s : c.steps) {
        switch (s.what) {
            case Do::Pointer: b.pointerTo(s.at); break;
            case Do::CtrlDown: rig.sim.ctrl = true; break;
            case Do::CtrlUp: rig.sim.ctrl = false; break;
            case Do::Wait: b.run(s.ms); break;
            case Do::SetClock:
                rig.sim.setTime(2026, 12, 20, 10, s.at.x, s.at.y, 250);
                b.ticks.clockChanged();
                break;
            case Do::SecondHand:
                rig.form.menuClick("seh");
                b.ticks.changed();
                break;
            case Do::TrayToggle:
                rig.sim.trayEvent(kWM_LBUTTONDOWN);
                b.ticks.changed();
                break;
        }
        SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(i++));
        EXPECT_EQ(rig.sim.visible, s.visible);
        EXPECT_EQ(b.ticks.polling(), s.polling);
        EXPECT_EQ(b.boundaryIn(), s.boundary);
        EXPECT_EQ(b.timer1Every, s.polling ? kTickPollMs : 0);
    }
}

std::string caseName(const ::testing::TestParamInfo<PathCase>& param) {
    std::string n;
    for (const char* p = param.param.name; *p != '\0'; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Paths, TickPaths, ::testing::ValuesIn(kPaths), caseName);

// A menu, message box or drag, and the open dialog, tick at Timer1's own rate; after them the plan
// holds again. An alarm's box opened by the minute's tick counts as well.
TEST(TickDelivery, ModalLoopsAndTheDialogTickAtTheTimersOwnRate) {
    Rig rig("[wx]\r\nwx=200\r\n[wy]\r\nwy=150\r\n");
    rig.sim.setTime(2026, 12, 20, 10, 20, 30, 250);
    rig.sim.cursor = kFar;
    Backend b(rig.sim, rig.form);
    b.ticks.setTimer(1, true);
    b.run(15);
    EXPECT_EQ(b.timer1Every, 0);
    b.ticks.beginModal();
    EXPECT_EQ(b.timer1Every, 1);
    EXPECT_EQ(b.boundaryIn(), 0);
    b.ticks.beginModal();  // a box inside the menu
    b.ticks.endModal();
    EXPECT_EQ(b.timer1Every, 1);
    const int before = b.ticksRun;
    b.run(10);
    EXPECT_EQ(b.ticksRun, before + 10);
    b.ticks.endModal();
    EXPECT_EQ(b.timer1Every, 0);
    EXPECT_GT(b.boundaryIn(), 0);
    b.ticks.setDialogOpen(true);
    EXPECT_EQ(b.timer1Every, 1);
    b.ticks.setDialogOpen(false);
    EXPECT_EQ(b.timer1Every, 0);
    // Disabled: nothing runs, and a pointer message ticks not.
    b.ticks.setTimer(1, false);
    EXPECT_EQ(b.timer1Every, 0);
    EXPECT_EQ(b.boundaryIn(), 0);
    const int stopped = b.ticksRun;
    b.pointerTo(kCentre);
    EXPECT_EQ(b.ticksRun, stopped);
}

// Input that the system's raw input reports ticks at once, also while a slow poll runs; at
// Timer1's own rate, or with Timer1 off, it adds nothing.
TEST(TickDelivery, RawInputTicksAtOnceThroughASlowPoll) {
    Rig rig("[wx]\r\nwx=200\r\n[wy]\r\nwy=150\r\n");
    rig.sim.setTime(2026, 12, 20, 10, 20, 30, 250);
    rig.sim.cursor = kCentre;
    Backend b(rig.sim, rig.form);
    b.pollEvery = 1000;
    b.ticks.setTimer(1, true);
    b.run(15);
    ASSERT_EQ(b.timer1Every, 1000) << "the pointer on the hidden clock: the slow poll";
    int before = b.ticksRun;
    b.ticks.inputHeard();
    EXPECT_EQ(b.ticksRun, before + 1);
    EXPECT_EQ(b.timer1Every, 1000);
    rig.sim.cursor = kFar;
    b.ticks.inputHeard();
    EXPECT_TRUE(rig.sim.visible) << "back at once when the pointer left";
    EXPECT_EQ(b.timer1Every, 0);
    b.ticks.beginModal();
    before = b.ticksRun;
    b.ticks.inputHeard();
    EXPECT_EQ(b.ticksRun, before) << "at the timer's own rate";
    b.ticks.endModal();
    b.ticks.setTimer(1, false);
    b.ticks.inputHeard();
    EXPECT_EQ(b.ticksRun, before) << "Timer1 off";
}

// The alarm comes at its minute: the minute's wake runs the check.
TEST(TickDelivery, AnAlarmComesAtItsMinute) {
    Rig rig("[wx]\r\nwx=200\r\n[wy]\r\nwy=150\r\n[timer]\r\ncc1=1\r\nct1=10\r\ncm1=21\r\n");
    rig.sim.setTime(2026, 12, 20, 10, 20, 30, 250);
    rig.sim.cursor = kFar;
    Backend b(rig.sim, rig.form);
    int64_t boxAt = -1;
    rig.sim.onMsgBox = [&](const sim::MsgBoxCall&) {
        if (boxAt < 0) boxAt = rig.sim.nowMs();
    };
    b.ticks.setTimer(1, true);
    b.run(60000);
    EXPECT_EQ(boxAt, sim::SimPlatform::fromCivil(2026, 12, 20, 10, 21, 0, 0));
}

TEST(TickDelivery, MsToBoundary) {
    struct Row {
        int second, ms;
        bool seconds;
        int32_t want;
    };
    const Row rows[] = {
        {0, 0, false, 60000}, {59, 999, false, 1}, {30, 250, false, 29750},
        {0, 0, true, 1000},   {12, 999, true, 1},  {59, 500, true, 500},
    };
    for (const Row& r : rows) {
        SYSTEMTIME t;
        t.wSecond = static_cast<uint16_t>(r.second);
        t.wMilliseconds = static_cast<uint16_t>(r.ms);
        EXPECT_EQ(msToBoundary(t, r.seconds), r.want) << r.second << "." << r.ms << " seconds=" << r.seconds;
    }
}

}  // namespace
}  // namespace tw::test
