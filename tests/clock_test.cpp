// Startup, the tick and its hide zone, the unload handling and exit, on the sim backend.
#include <filesystem>

#include "sim_fixture.h"

namespace tw::test {
namespace {

using Clock = ClockFixture;

// Calls are compared as one whole list, so an added, missing or swapped platform call fails the
// test. The stored pixel positions reach the form multiplied by 15: wx=100 gives SetFormLeft(1500)
// and wy=-20 gives SetFormTop(-300).
TEST_F(Clock, StartupMakesItsPlatformCallsInOrder) {
    create("[wx]\r\nwx=100\r\n[wy]\r\nwy=-20\r\n");
    // Clearing here drops whatever create recorded, so the list below starts with the first call
    // that load makes.
    sim.calls.clear();
    sim.load();
    const std::string path = sim.settingsFile();
    const std::vector<std::string> expected{
        "ClaimSettingsFile(" + path + ")",
        "LoadFormIcon(101)",
        "FormHwnd",
        "GetPrivateProfileIntA(wx,wx,50," + path + ")",
        "GetPrivateProfileIntA(wy,wy,50," + path + ")",
        "GetPrivateProfileIntA(seh,seh,0," + path + ")",
        "SetFormLeft(1500)",
        "SetFormTop(-300)",
        "Shell_NotifyIconA(0)",
        "SetFormWidth(1320)",
        "SetFormHeight(1320)",
        "CreateEllipticRgn(1,1,88,88)",
        "SetWindowRgn(4660,28673,-1)",
        "SetWindowPos(4660,-1,0,0,0,0,0x43)",
        "RefreshPicture1",  // the glyph strip on the face surface
        "SetFormVisible(1)",
    };
    EXPECT_EQ(sim.calls, expected);
    // Startup refreshes the picture once for the glyph strip, but the face itself waits for the
    // first tick.
    EXPECT_EQ(sim.blits.size(), 0u) << "startup draws no face";
    EXPECT_TRUE(sim.visible && sim.topmost && sim.regionSet);
}

// The record is checked by value and then by raw byte. In its 32-bit layout six four-byte fields
// come first, so the tip text starts at byte 24.
TEST_F(Clock, TrayRecordHoldsItsEightyNineBytes) {
    start();
    // The assertion stops the test here when no record was added, because the next line indexes
    // the first one.
    ASSERT_EQ(sim.trayAdds.size(), 1u);
    const NotifyIconData& nid = sim.trayAdds[0];
    EXPECT_EQ(nid.cbSize(), 89u);
    EXPECT_EQ(nid.hWnd(), sim::SimPlatform::kHwnd);
    EXPECT_EQ(nid.uID(), 1u);
    // Flags 7 is 1 + 2 + 4: the message, icon and tip fields all count.
    EXPECT_EQ(nid.uFlags(), 7u);
    EXPECT_EQ(nid.uCallbackMessage(), 512u);
    EXPECT_EQ(nid.hIcon(), sim::SimPlatform::kIcon);
    const std::string tip(nid.bytes.begin() + 24, nid.bytes.begin() + 32);
    // The explicit length 8 keeps the terminating zero in the expected text. Without it the string
    // would end after seven letters and never equal the eight bytes taken from the record.
    EXPECT_EQ(tip, std::string("VELDRIN\0", 8));
    // The tip bytes after the text must be zero up to the end of the record; i - 24 reports the
    // position within the tip.
    for (size_t i = 32; i < NotifyIconData::kSize; ++i) EXPECT_EQ(nid.bytes[i], 0) << "tip byte " << i - 24;
    EXPECT_TRUE(sim.trayIconPresent);
}

TEST_F(Clock, NoSettingsFileGivesTheDefaults) {
    start();
    const ClockState& s = state();
    EXPECT_EQ(s.wx, 50);
    EXPECT_EQ(s.wy, 50);
    // The far edges follow from the position: 50 + 87 = 137.
    EXPECT_EQ(s.hotr, 137);
    EXPECT_EQ(s.hotb, 137);
    EXPECT_EQ(s.sehon, 0);
    EXPECT_FALSE(form->mnuEdit().items[0].checked) << "the mark as laid out does not count";
    EXPECT_EQ(s.shown, 1);
    // No clock minute or second equals 60, so the first tick finds both of them new, whatever the
    // time is.
    EXPECT_EQ(s.lastmm, 60);
    EXPECT_EQ(s.lastss, 60);
    // The form position is the pixel position times 15: 50 * 15 = 750.
    EXPECT_EQ(sim.left, 750);
    EXPECT_EQ(sim.top, 750);
    EXPECT_FALSE(std::filesystem::exists(sim.settingsFile())) << "reading creates no file";
}

// The second hand setting is normalised to 0 or -1, so a stored 7 reads back as -1. Positions are
// taken as they are: wx=-300 gives hotr -213 and a left edge of -4500.
TEST_F(Clock, StoredSettingsPlaceTheWindowAndSetTheSecondHand) {
    struct Case {
        const char* ini;
        int32_t wx, wy, sehon;
    } cases[] = {
        {"[seh]\nseh=1\n", 50, 50, -1},  // any non-zero value turns it on
        {"[seh]\nseh=-1\n", 50, 50, -1},
        {"[seh]\nseh=0\n", 50, 50, 0},
        {"[seh]\nseh=7\n", 50, 50, -1},
        {"[wx]\nwx=-300\n[wy]\nwy=-20\n", -300, -20, 0},      // left of and above the screen
        {"[wx]\nwx=20000\n[wy]\nwy=9000\n", 20000, 9000, 0},  // far off the screen: not compared with it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // Each case gets a rig of its own, so no setting or window state carries over from the
        // case before.
        Rig r(c.ini);
        sim::SimPlatform& p = r.sim;
        Form1& f = r.form;
        EXPECT_EQ(f.state().wx, c.wx);
        EXPECT_EQ(f.state().wy, c.wy);
        EXPECT_EQ(f.state().hotr, c.wx + 87);
        EXPECT_EQ(f.state().hotb, c.wy + 87);
        EXPECT_EQ(f.state().sehon, c.sehon);
        // The menu mark has to agree with the setting, since both show the same choice to the
        // user.
        EXPECT_EQ(f.mnuEdit().items[0].checked, c.sehon == -1);
        EXPECT_EQ(p.left, c.wx * 15.0);
        EXPECT_EQ(p.top, c.wy * 15.0);
    }
}

// The backend learns whether the second hand shows (its ticks then matter every second) from
// the core: once at startup, from the stored setting, and at every toggle of seh after it.
TEST_F(Clock, SecondHandIsToldToTheBackendAtStartupAndAtEachToggle) {
    struct Case {
        const char* ini;
        bool shown;  // at startup
    } cases[] = {
        {"", false},  // no setting: off
        {"[seh]\nseh=-1\n", true},
        {"[seh]\nseh=7\n", true},  // any non-zero value turns it on
        {"[seh]\nseh=0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        Rig r(c.ini);
        EXPECT_EQ(r.sim.secondsShown, std::vector<bool>{c.shown}) << "told once at startup";
        // Two toggles cover both directions and end on the stored value, so the expected history
        // is the start value, its opposite, and the start value again.
        r.form.menuClick("seh");
        r.form.menuClick("seh");
        EXPECT_EQ(r.sim.secondsShown, (std::vector<bool>{c.shown, !c.shown, c.shown})) << "and at each toggle";
        // Another menu command and a tick must leave the count at three: one report at startup and
        // two from the toggles.
        r.form.menuClick("mini");
        r.sim.tick();
        EXPECT_EQ(r.sim.secondsShown.size(), 3u) << "nothing else tells it";
    }
}

// A point is inside only when wx < x < hotr and wy < y < hotb. With wx=100, hotr is 187, so 101
// and 186 hide the clock while 100 and 187 do not; rows work the same way from 200 to 287.
TEST_F(Clock, HideZoneHasStrictBoundsAfterStartup) {
    start("[wx]\nwx=100\n[wy]\nwy=200\n");
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {
        {100, 250, false}, {101, 250, true}, {186, 250, true}, {187, 250, false},  // columns wx .. hotr
        {150, 200, false}, {150, 201, true}, {150, 286, true}, {150, 287, false},  // rows wy .. hotb
        {101, 201, true},  {186, 286, true}, {0, 0, false},    {-5000, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        sim.cursor = {c.x, c.y};
        sim.tick();
        EXPECT_EQ(sim.visible, !c.inside);
        EXPECT_EQ(state().shown, c.inside ? 0 : 1);
        // The point 0,0 lies outside this zone, so the next case starts from a visible clock. The
        // assertion stops the test if it does not, as later results would then mean nothing.
        sim.cursor = {0, 0};
        sim.tick();  // back out: shown again
        ASSERT_TRUE(sim.visible);
    }
}

// Hiding repeats on every tick, while showing happens only on the change from hidden to shown. The
// default zone runs from 50 to 137, so 60,60 is inside and 10,10 is outside.
TEST_F(Clock, HidesOnEveryTickInTheZoneAndComesBackPlacedOnTopOnce) {
    start();
    sim.cursor = {60, 60};
    sim.tick();
    // The tick that first hid the clock is dropped from the record, so the two ticks below count
    // only the repeated hiding.
    sim.calls.clear();
    sim.tick();
    sim.tick();
    EXPECT_EQ(sim.count("SetFormVisible(0)"), 2u) << "the hide branch runs on every tick in the zone";
    EXPECT_EQ(sim.count("SetWindowPos"), 0u);
    sim.cursor = {10, 10};
    sim.calls.clear();
    sim.tick();
    // The second tick outside finds the clock already shown and must not place it again.
    sim.tick();
    EXPECT_EQ(sim.count("SetFormVisible(1)"), 1u);
    EXPECT_EQ(sim.count("SetWindowPos(4660,-1,0,0,0,0,0x43)"), 1u) << "topmost again, once";
    EXPECT_EQ(state().shown, 1);
}

// Ctrl is sampled at each tick, so pressing or releasing it takes effect at the next tick and not
// before. The pointer stays at 60,60 throughout, which leaves the key as the only thing that
// changes.
TEST_F(Clock, CtrlKeepsTheClockUnderThePointer) {
    start();
    sim.cursor = {60, 60};
    sim.ctrl = true;  // held: stays visible
    sim.tick();
    EXPECT_TRUE(sim.visible);
    EXPECT_EQ(state().shown, 1);
    sim.ctrl = false;  // released with the pointer inside: hidden at the next tick
    sim.tick();
    EXPECT_FALSE(sim.visible);
    sim.calls.clear();
    sim.ctrl = true;  // pressed while hidden: shown at the next tick, topmost again
    sim.tick();
    EXPECT_TRUE(sim.visible);
    EXPECT_EQ(state().shown, 1);
    EXPECT_EQ(sim.count("SetWindowPos(4660,-1,0,0,0,0,0x43)"), 1u);
}

// Minutes 0 and 59 are the ends of the range, and neither may be mistaken for the starting value
// 60. With the second hand on, minute and second are both new, yet only one drawing may follow.
TEST_F(Clock, FirstTickDrawsOnceWhateverTheTime) {
    for (int sehon : {0, -1}) {
        for (int minute : {0, 59}) {
            SCOPED_TRACE(testing::Message() << "seh " << sehon << " minute " << minute);
            Rig r("[seh]\nseh=" + std::to_string(sehon) + "\n");
            sim::SimPlatform& p = r.sim;
            Form1& f = r.form;
            p.setTime(2026, 12, 20, 0, minute, 0);
            // Startup has already refreshed the strip, so the test counts the difference and not
            // the total.
            const int before = p.refreshes;
            p.tick();
            EXPECT_EQ(p.refreshes - before, 1);
            EXPECT_EQ(f.state().lastmm, minute);
            EXPECT_EQ(f.state().lastss, 0);
            EXPECT_TRUE(f.F3().exists()) << "the first alarm check creates the alarm dialog";
        }
    }
}

// The steps run in order on one rig, and each is judged against the time of the step before it.
// What counts is a different value, not a later one: going from minute 11 back to 10 draws again.
TEST_F(Clock, RedrawsOnEachNewMinuteOrWithTheSecondHandEachNewSecond) {
    struct Step {
        int minute, second;
        int drawsOff, drawsOn;  // new drawings with the second hand off and on
    } steps[] = {
        {10, 30, 1, 1},                  // the first tick
        {10, 30, 0, 0},                  // nothing new
        {10, 31, 0, 1},                  // a new second
        {11, 0, 1, 1},                   // a new minute draws once, not twice
        {11, 0, 0, 0},  {10, 59, 1, 1},  // the clock set back: a minute that goes backwards is new too
        {10, 58, 0, 1},                  // and so is a second
    };
    for (int sehon : {0, -1}) {
        Rig r("[seh]\nseh=" + std::to_string(sehon) + "\n");
        sim::SimPlatform& p = r.sim;
        Form1& f = r.form;
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << "seh " << sehon << " at " << s.minute << ":" << s.second);
            p.setTime(2026, 12, 20, 10, s.minute, s.second);
            const int before = p.refreshes;
            p.tick();
            EXPECT_EQ(p.refreshes - before, sehon ? s.drawsOn : s.drawsOff);
            // The sampled time is stored on every tick, including those that draw nothing.
            EXPECT_EQ(f.state().mm, s.minute);
            EXPECT_EQ(f.state().ss, s.second);
        }
    }
}

// A tick that arrives while the minute's drawing yields must add neither a second drawing nor a
// second alarm check. The second hand is off, so the new second 6 asks for no drawing of its own.
TEST_F(Clock, TickNestedInTheMinuteDrawingDoesNotRepeatTheMinuteStep) {
    start("[timer]\ncc1=1\nct1=10\ncm1=10\n");
    sim.setTime(2026, 12, 20, 10, 10, 5);
    int nested = 0;
    sim.onYield = [&] {
        // The counter lets only the first yield start a tick; otherwise a yield inside the nested
        // tick could start another one.
        if (nested++ == 0) {
            sim.setTime(2026, 12, 20, 10, 10, 6);
            sim.tick();  // a tick pending while the face drawing yields
        }
    };
    sim.tick();
    EXPECT_EQ(sim.refreshes, 2) << "the strip at startup and one face drawing";
    ASSERT_EQ(sim.msgBoxes.size(), 1u) << "one alarm check for the minute";
    EXPECT_EQ(sim.msgBoxes[0].text, "Get on 10:10 by Timer 1");
    EXPECT_EQ(state().lastmm, 10);
    EXPECT_EQ(state().lastss, 6) << "the outer step records what the nested tick sampled";
}

// The callback runs while the box is open and plays sixty seconds of ticks. Timer 1 is due at
// 10:10 and timer 2 at 10:11, so the last of these ticks opens a second box inside the first.
TEST_F(Clock, TicksGoOnWhileAnAlarmBoxIsOpen) {
    start("[seh]\nseh=-1\n[timer]\ncc1=1\nct1=10\ncm1=10\ncc2=1\nct2=10\ncm2=11\n");
    sim.setTime(2026, 12, 20, 10, 10, 0);
    std::vector<int> drawsInBox;
    sim.onMsgBox = [&](const sim::MsgBoxCall& box) {
        // The boxes of timer 2 return at once; only the first box plays the minute.
        if (box.text != "Get on 10:10 by Timer 1") return;
        for (int s = 1; s <= 60; ++s) {  // the box stays open for a minute
            // For s from 1 to 59 the minute stays 10; s = 60 gives minute 11 and second 0.
            sim.setTime(2026, 12, 20, 10, 10 + s / 60, s % 60);
            const int before = sim.refreshes;
            sim.tick();
            drawsInBox.push_back(sim.refreshes - before);
        }
    };
    sim.tick();
    ASSERT_EQ(drawsInBox.size(), 60u);
    for (int d : drawsInBox) EXPECT_EQ(d, 1) << "the second hand moves every second while the box is open";
    // Three boxes in order: timer 1, timer 2 from the nested tick, and timer 2 again from the
    // check that the first box held up.
    ASSERT_EQ(sim.msgBoxes.size(), 3u);
    EXPECT_EQ(sim.msgBoxes[1].text, "Get on 10:11 by Timer 2");
    EXPECT_EQ(sim.maxOpenBoxes, 2) << "the later minute's box opens over the earlier one";
    // The interrupted check still visits its slot 2, and samples the time anew: now 10:11.
    EXPECT_EQ(sim.msgBoxes[2].text, "Get on 10:11 by Timer 2");
}

TEST_F(Clock, ExitRemovesTheTrayIconWritesNothingAndEnds) {
    start();
    sim.tick();
    EXPECT_TRUE(ends([&] { choose("exi"); }));
    // The timer stops first, so no tick can run while the icon is removed and the form unloads.
    const std::vector<std::string> expected{"SetTimerEnabled(1,0)", "Shell_NotifyIconA(2)", "UnloadForm", "End"};
    EXPECT_EQ(commandCalls(), expected);
    ASSERT_EQ(sim.trayDeletes.size(), 1u);
    // Windows finds a tray icon by window handle and id, so the record used to remove it must
    // carry the same values as the one that added it.
    EXPECT_EQ(sim.trayDeletes[0].bytes, sim.trayAdds[0].bytes) << "the same record removes the icon";
    EXPECT_FALSE(sim.trayIconPresent);
    EXPECT_FALSE(std::filesystem::exists(sim.settingsFile()));
    EXPECT_FALSE(sim.tick()) << "no tick follows";
}

// A close by the system must pass through the same four calls as the exit command, in the same
// order, so that the tray icon does not stay behind.
TEST_F(Clock, ClosedByTheSystemRunsTheUnloadHandlingAndEnds) {
    start();
    sim.calls.clear();
    EXPECT_TRUE(ends([&] { form->Form_ClosedBySystem(); }));
    const std::vector<std::string> expected{"SetTimerEnabled(1,0)", "Shell_NotifyIconA(2)", "UnloadForm", "End"};
    EXPECT_EQ(sim.calls, expected);
}

TEST_F(Clock, ExitWhileTheAlarmDialogIsOpenLosesItsEdits) {
    start("[timer]\ncc1=1\nct1=10\ncm1=11\n");
    // The first tick creates the alarm dialog, which the menu choice below then shows.
    sim.tick();
    choose("ta");
    ASSERT_TRUE(sim.dialogVisible);
    sim.dialogFields->hour[0] = "9";  // an edit never confirmed
    // The settings text is taken after the edit and before the exit, so a write caused by either
    // the exit or the unload would show as a difference.
    const std::string before = ini();
    EXPECT_TRUE(ends([&] { choose("exi"); }));
    EXPECT_FALSE(sim.dialogVisible);
    EXPECT_EQ(ini(), before);
    EXPECT_EQ(sim.msgBoxes.size(), 0u);
}

}  // namespace
}  // namespace tw::test
