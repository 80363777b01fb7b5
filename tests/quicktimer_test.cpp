// The quick timer: presets, countdown in ticks of Timer2, and its announcement.
#include "sim_fixture.h"

namespace tw::test {
namespace {

// Picks presets from the clock's pop-up menu and checks which message boxes appear, and when, on
// simulated time. Tests start a clock in a fresh folder, choose items by name and move time with
// sim.advance, which makes the Timer2 ticks fall due. The boxes collect in sim.msgBoxes, so counts
// run on from the start of a test unless it clears them.
struct QuickTimer : ClockFixture {
    void SetUp() override { start(); }
    size_t boxes() const { return sim.msgBoxes.size(); }
};

TEST_F(QuickTimer, EveryPresetAnnouncesAtTickCountPlusOne) {
    struct Row {
        const char* item;
        int32_t interval;
        const char* text;
        int ticks;
    } rows[] = {
        {"q1", 10000, "Get on 10 sec.", 1},  {"q2", 30000, "Get on 30 sec.", 1},  {"q3", 60000, "Get on 1 min.", 1},
        {"q4", 60000, "Get on 3 min.", 3},   {"q5", 60000, "Get on 5 min.", 5},   {"q6", 60000, "Get on 10 min.", 10},
        {"q7", 60000, "Get on 15 min.", 15}, {"q8", 60000, "Get on 30 min.", 30}, {"q9", 60000, "Get on 45 min.", 45},
        {"q10", 60000, "Get on 1 hour", 60},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        // One clock serves all rows, so the count and index 0 below hold only if earlier boxes are
        // dropped.
        sim.msgBoxes.clear();
        choose(r.item);
        EXPECT_EQ(sim.timer2.interval, r.interval);
        // Stops 1 ms short of the last tick: for q4, 60000 * 3 - 1 = 179999 ms.
        sim.advance(int64_t{r.interval} * r.ticks - 1);
        EXPECT_EQ(boxes(), 0u) << "not before its wait is over";
        sim.advance(1);
        ASSERT_EQ(boxes(), 1u);
        EXPECT_EQ(sim.msgBoxes[0].text, r.text);
        EXPECT_EQ(sim.msgBoxes[0].title, "quenby dravo Timer");
        EXPECT_EQ(sim.msgBoxes[0].style, 0x11000);
        // 61 intervals outlast even the longest countdown, q10's 60 ticks, so one that started
        // over would show.
        sim.advance(int64_t{r.interval} * 61);
        EXPECT_EQ(boxes(), 1u) << "idle after its message: no repeat";
    }
}

TEST_F(QuickTimer, NeverTicksBeforeTheFirstPreset) {
    sim.advance(int64_t{24} * 3600 * 1000);
    EXPECT_EQ(boxes(), 0u);
    EXPECT_EQ(sim.timer2.interval, 0) << "enabled as laid out, but with no interval";
}

TEST_F(QuickTimer, ChoosingAPresetAgainRestartsTheFullInterval) {
    choose("q3");
    sim.advance(50000);
    choose("q3");
    // A countdown kept from the first choice would end 10000 ms into this wait.
    sim.advance(59999);
    EXPECT_EQ(boxes(), 0u);
    sim.advance(1);
    EXPECT_EQ(boxes(), 1u);
}

TEST_F(QuickTimer, APresetReplacesTheRunningCountdown) {
    choose("q4");
    sim.advance(60000);
    EXPECT_EQ(state().quick.qleft, 1);
    choose("q1");
    EXPECT_EQ(state().quick.qlabel, "10 sec.");
    EXPECT_EQ(state().quick.qleft, 0);
    sim.advance(10000);
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(sim.msgBoxes[0].text, "Get on 10 sec.");
    sim.advance(180000);
    EXPECT_EQ(boxes(), 1u) << "the dropped countdown never announces";
}

TEST_F(QuickTimer, TicksDueWhileItsBoxIsOpenOpenNoFurtherBox) {
    choose("q1");
    // Time moves inside the hook, so six more 10-second intervals pass before the box returns.
    sim.onMsgBox = [&](const sim::MsgBoxCall&) { sim.advance(60000); };  // the box stays open a minute
    sim.advance(10000);
    EXPECT_EQ(boxes(), 1u);
    EXPECT_EQ(sim.maxOpenBoxes, 1);
}

TEST_F(QuickTimer, APresetChosenWhileItsBoxIsOpenStillAnnounces) {
    choose("q1");
    sim.onMsgBox = [&](const sim::MsgBoxCall& b) {
        if (b.text == "Get on 10 sec.") choose("q2");
    };
    // The hook chooses q2 within the tick that opened the box; what that tick does after the box
    // closes must not stop the new countdown.
    sim.advance(10000);
    sim.onMsgBox = nullptr;
    sim.advance(30000);
    ASSERT_EQ(boxes(), 2u);
    EXPECT_EQ(sim.msgBoxes[1].text, "Get on 30 sec.");
}

TEST_F(QuickTimer, RunsWhileTheClockIsHidden) {
    choose("mini");
    choose("q1");
    sim.advance(10000);
    EXPECT_EQ(boxes(), 1u);
}

}  // namespace
}  // namespace tw::test
