// The pop-up menu's tree and the commands that act on the clock window itself.
#include <algorithm>

#include "sim_fixture.h"

namespace tw::test {
namespace {

using Menu = ClockFixture;

// Checks the pop-up menu as buildMenu lays it out, then what choosing its items does to a running
// clock. The later tests start the fixture, set the time or the pointer, tick, and choose an item
// by name. They then look at the window, the state, the settings text, the clipboard or the
// recorded platform calls. Ticks matter as much as choices: the second hand is drawn for the last
// tick's time, and a hidden window comes back through the tick's own zone test.
TEST(MenuTree, HoldsEveryItemWithItsExactCaptionInDisplayOrder) {
    const MenuItem menu = buildMenu();
    EXPECT_EQ(menu.name, "mnuEdit");
    EXPECT_FALSE(menu.visible) << "never shown itself";
    struct Row {
        const char* name;
        const char* caption;
        // False for the separators and for qt, which only opens its sub-menu. ver and by can be
        // chosen although they have no command.
        bool choosable;
    } rows[] = {
        {"seh", "Second Hand", true},   {"ta", "Timer Setting ...", true},
        {"qt", "Quick Timer", false},   {"qwe", "-", false},
        {"ts", "Time Stamp", true},     {"mini", "Quenby ", true},
        {"haihunn", "-", false},        {"ver", "VELDRIN Ver.1.01", true},
        {"by", "  by Hollebrin", true}, {"h", "-", false},
        {"exi", "exit", true},
    };
    // A fatal check, since the loop indexes menu.items by the table's size and would run past the
    // end of a shorter tree.
    ASSERT_EQ(menu.items.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(menu.items[i].name, rows[i].name);
        EXPECT_EQ(menu.items[i].caption, rows[i].caption);
        EXPECT_EQ(menu.items[i].choosable(), rows[i].choosable);
        EXPECT_TRUE(menu.items[i].visible);
        // This is the mark before any settings are read. After a start without a settings file the
        // second hand is off, which is why the first toggle in the next test turns it on.
        EXPECT_EQ(menu.items[i].checked, i == 0) << "only seh has its mark, as laid out";
    }
    const char* sub[][2] = {{"q1", "10 sec"}, {"q2", "30 sec"}, {"q3", "1 min"},  {"q4", "3 min"},  {"q5", "5 min"},
                            {"q6", "10 min"}, {"q7", "15 min"}, {"q8", "30 min"}, {"q9", "45 min"}, {"q10", "1 hour"}};
    const auto& q = menu.items[2].items;
    ASSERT_EQ(q.size(), std::size(sub));
    for (size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i].name, sub[i][0]);
        EXPECT_EQ(q[i].caption, sub[i][1]);
        EXPECT_TRUE(q[i].choosable());
    }
}

TEST_F(Menu, SecondHandToggleWritesMinusOneThenZeroAndRedrawsAtOnce) {
    start();
    sim.setTime(2026, 12, 20, 10, 10, 30);
    sim.tick();
    // Looks at every blit since the last clear, so the list has to be emptied before each choice.
    auto secondHandDrawn = [&] {
        return std::any_of(sim.blits.begin(), sim.blits.end(), [](const sim::BlitCall& b) { return b.src == "stas"; });
    };
    sim.blits.clear();
    const int before = sim.refreshes;
    choose("seh");
    EXPECT_EQ(sim.refreshes - before, 1) << "redrawn at once";
    EXPECT_TRUE(secondHandDrawn()) << "at the second of the last tick";
    // On is stored as -1, not 1, in the state and in the settings file alike; off is 0.
    EXPECT_EQ(state().sehon, -1);
    EXPECT_TRUE(form->mnuEdit().items[0].checked);
    EXPECT_NE(ini().find("[seh]\r\nseh=-1\r\n"), std::string::npos) << ini();

    sim.blits.clear();
    choose("seh");
    EXPECT_FALSE(secondHandDrawn());
    EXPECT_EQ(state().sehon, 0);
    EXPECT_FALSE(form->mnuEdit().items[0].checked);
    EXPECT_NE(ini().find("[seh]\r\nseh=0\r\n"), std::string::npos) << ini();
    // The second choice redrew as well, so the missing second-hand blit above means the hand was
    // left out, not that drawing was skipped.
    EXPECT_EQ(sim.refreshes - before, 2);
}

TEST_F(Menu, SecondHandTurnedOnDrawsEverySecondFromThenOn) {
    start();
    sim.setTime(2026, 12, 20, 10, 10, 30);
    sim.tick();
    choose("seh");
    // Taken after the choice, so that the toggle's own redraw is not counted with the tick's.
    const int before = sim.refreshes;
    sim.setTime(2026, 12, 20, 10, 10, 31);
    sim.tick();
    EXPECT_EQ(sim.refreshes - before, 1);
}

TEST_F(Menu, HideToggleFlipsOnlyTheVisibleFlag) {
    start();
    choose("mini");
    EXPECT_FALSE(sim.visible);
    EXPECT_EQ(state().shown, 1) << "shown is the tick's alone";
    // commandCalls covers only the latest choice, so the first list is kept and the second
    // appended to it. The joined list must hold one call for each toggle.
    std::vector<std::string> calls = commandCalls();
    choose("mini");
    EXPECT_TRUE(sim.visible) << "twice leaves the window as it was";
    for (const std::string& c : commandCalls()) calls.push_back(c);
    const std::vector<std::string> expected{"SetFormVisible(0)", "SetFormVisible(1)"};
    EXPECT_EQ(calls, expected) << "no topmost placement, tray untouched";
}

TEST_F(Menu, ClockHiddenByTheToggleComesBackOnlyThroughTheHideZone) {
    start();
    choose("mini");
    sim.cursor = {500, 500};
    // The toggle left shown at 1, so a tick outside the zone sees no change and leaves the window
    // alone. Only a step from 0 back to 1 shows it again.
    for (int i = 0; i < 5; ++i) sim.tick();
    EXPECT_FALSE(sim.visible) << "outside the zone it stays hidden, however long";
    sim.cursor = {60, 60};  // passes over its place with Ctrl released
    sim.tick();
    EXPECT_EQ(state().shown, 0);
    sim.cursor = {500, 500};  // and leaves
    sim.tick();
    EXPECT_TRUE(sim.visible);
    EXPECT_EQ(state().shown, 1);
}

TEST_F(Menu, ClockHiddenByTheToggleComesBackWithCtrlAfterThePointerWasInside) {
    start();
    choose("mini");
    sim.cursor = {60, 60};
    // This tick, with Ctrl up, sets shown to 0. Without it the Ctrl tick would find shown still at
    // 1 and have nothing to bring back.
    sim.tick();
    sim.ctrl = true;
    sim.tick();
    EXPECT_TRUE(sim.visible);
}

TEST_F(Menu, TimeStampPairsTheFirstReadingsDateWithTheSecondReadingsTime) {
    start();
    sim.clipboard = "earlier content";
    sim.setTime(2026, 12, 31, 23, 59, 59, 999);
    // The hook takes effect after the first reading, which still returns 23:59 on the 31st; the
    // second returns 00:00 on the 1st. Running again on the second reading, it sets the same time
    // and changes nothing.
    sim.onNow = [&] { sim.setTime(2027, 1, 1, 0, 0, 0, 1); };  // midnight passes between the readings
    choose("ts");
    ASSERT_TRUE(sim.clipboard.has_value());
    EXPECT_EQ(*sim.clipboard, "2026-12-31 00:00") << "old day's date, new day's time, no seconds, no line end";
    const std::vector<std::string> expected{"Now", "Now", "ClipboardClear", "ClipboardSetText(1)"};
    EXPECT_EQ(commandCalls(), expected);
}

// Hours and minutes are padded to two digits, so 9:05 gives "09:05", and the 42 seconds are
// dropped, not rounded into the minute.
TEST_F(Menu, TimeStampWritesHoursAndMinutesOnTheTwentyFourHourClock) {
    start();
    struct Case {
        int h, m;
        const char* text;
    } cases[] = {{0, 0, "2026-12-20 00:00"},
                 {9, 5, "2026-12-20 09:05"},
                 {13, 7, "2026-12-20 13:07"},
                 {23, 59, "2026-12-20 23:59"}};
    for (const Case& c : cases) {
        sim.setTime(2026, 12, 20, c.h, c.m, 42);
        choose("ts");
        EXPECT_EQ(sim.clipboard.value_or(""), c.text);
    }
}

TEST_F(Menu, ItemsWithoutACommandDoNothing) {
    start();
    sim.tick();
    // The two lines of the version text can be chosen from the pop-up menu.
    for (const char* name : {"ver", "by"}) {
        choose(name);
        EXPECT_TRUE(commandCalls().empty()) << name;
    }
    // Separators, the sub-menu's own item and the menu itself are never offered; should a
    // backend report one all the same, its click does nothing either.
    for (const char* name : {"qwe", "haihunn", "h", "qt", "mnuEdit"}) {
        EXPECT_FALSE(offers(form->mnuEdit(), name)) << name;
        sim.calls.clear();
        // Calls menuClick directly, as these names are not among the items the menu offers.
        form->menuClick(name);
        EXPECT_TRUE(sim.calls.empty()) << name;
    }
    // A click on qt itself must not start a quick timer; only the entries below it stand for a
    // length of time.
    EXPECT_EQ(state().quick.qleft, 0);
    EXPECT_TRUE(state().quick.qlabel.empty());
}

}  // namespace
}  // namespace tw::test
