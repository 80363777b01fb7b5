// Where the clock stands: the real place the backend reports, the on-screen rule, the
// correction at start and on a change of screens, and one clock per settings file.
#include "app/screens.h"
#include "sim_fixture.h"

namespace tw::test {
namespace {

// The work area equals the whole monitor, a screen without panels, so the edge of the screen is
// also the limit for the clock.
Monitor monitor(int32_t l, int32_t t, int32_t r, int32_t b) { return {{l, t, r, b}, {l, t, r, b}}; }
Monitor monitor(ScreenRect area, ScreenRect work) { return {area, work}; }

// One 1280 x 1024 monitor; two side by side, the right one lower and smaller; a panel.
const std::vector<Monitor> kOne{monitor(0, 0, 1280, 1024)};
// The second monitor spans x 1280 to 2304 and y 200 to 968, so the 88 pixel clock stands there at
// most at x 2304 - 88 = 2216 and y 968 - 88 = 880. The strips above and below it belong to neither
// monitor.
const std::vector<Monitor> kTwo{monitor(0, 0, 1280, 1024), monitor(1280, 200, 2304, 968)};
// The panel takes the lowest 40 rows, which makes 984 - 88 = 896 the lowest place instead of 936.
const std::vector<Monitor> kPanelBelow{monitor({0, 0, 1280, 1024}, {0, 0, 1280, 984})};
const std::vector<Monitor> kPanelLeftAndTop{monitor({0, 0, 1280, 1024}, {48, 30, 1280, 1024})};
// Negative x is a real place here, so a rule that simply clamped at 0 would fail these rows.
const std::vector<Monitor> kLeftOfPrimary{monitor(-1920, 0, 0, 1080), monitor(0, 0, 1280, 1024)};

// The window is 88 x 88 pixels, so on the single monitor x ends at 1280 - 88 = 1192 and y at 1024
// - 88 = 936. Across two monitors the larger share decides: at x 1230 the first holds 50 columns
// and the second 38, at x 1250 it is 30 against 58. Off both, the nearer one takes it: at (1400,
// 20) the window's bottom, 108, is 92 above the second, while its left edge is 120 right of the
// first.
TEST(OnScreenRule, PlacesOnAndOffTheMonitors) {
    struct Case {
        const char* what;
        const std::vector<Monitor>* monitors;
        // Both are top-left corners in pixels. The rows with INT32_MAX rule out plain 32-bit sums,
        // since adding the window's 88 would overflow before the result could be clamped.
        POINT place, expected;
    } cases[] = {
        {"wholly on the one monitor stays", &kOne, {50, 50}, {50, 50}},
        {"touching the top-left corner stays", &kOne, {0, 0}, {0, 0}},
        {"touching the bottom-right corner stays", &kOne, {1192, 936}, {1192, 936}},
        {"one pixel past the right edge comes back", &kOne, {1193, 400}, {1192, 400}},
        {"one pixel past the bottom edge comes back", &kOne, {400, 937}, {400, 936}},
        {"far to the right comes to the right edge", &kOne, {3000, 50}, {1192, 50}},
        {"left of the screen", &kOne, {-30, 300}, {0, 300}},
        {"above the screen", &kOne, {300, -25}, {300, 0}},
        {"below the screen", &kOne, {300, 5000}, {300, 936}},
        {"beyond a corner goes to the corner", &kOne, {-500, -500}, {0, 0}},
        {"extreme values", &kOne, {INT32_MAX, INT32_MIN}, {1192, 0}},
        {"under the panel moves above it", &kPanelBelow, {600, 950}, {600, 896}},
        {"under a left and a top panel", &kPanelLeftAndTop, {10, 10}, {48, 30}},
        {"wholly on the second monitor stays", &kTwo, {1500, 500}, {1500, 500}},
        {"across the two, mostly on the first", &kTwo, {1230, 500}, {1192, 500}},
        {"across the two, mostly on the second", &kTwo, {1250, 500}, {1280, 500}},
        {"right of the first, above the lower second: the second is nearer", &kTwo, {1400, 20}, {1400, 200}},
        {"far right of both: the second", &kTwo, {3000, 600}, {2216, 600}},
        {"below the second, lower than the first", &kTwo, {1500, 1100}, {1500, 880}},
        {"on the first, below where the second ends", &kTwo, {1250, 990}, {1192, 936}},
        {"left of a primary with a monitor on its left", &kLeftOfPrimary, {-500, 100}, {-500, 100}},
        {"past the far left", &kLeftOfPrimary, {-2500, 100}, {-1920, 100}},
        {"the far ends of the range pick the nearer monitor", &kTwo, {INT32_MAX, INT32_MAX}, {2216, 880}},
        {"and on the other side", &kLeftOfPrimary, {INT32_MIN, INT32_MIN}, {-1920, 0}},
    };
    for (const Case& c : cases) {
        const POINT got = placeOnScreen(c.place, *c.monitors);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
    }
}

// With nothing to clamp against, the place must come back as given. That holds for an empty list
// and for a monitor whose work area is 0 x 0, which must not pull the clock to its corner.
TEST(OnScreenRule, NoKnownMonitorAndEmptyWorkAreasChangeNothing) {
    EXPECT_EQ(placeOnScreen({3000, -40}, {}).x, 3000);
    const std::vector<Monitor> empty{monitor(0, 0, 0, 0)};
    EXPECT_EQ(placeOnScreen({3000, -40}, empty).y, -40);
    // A work area narrower than the window holds its top-left corner.
    const std::vector<Monitor> narrow{monitor(100, 100, 150, 150)};
    // The right limit, 150 - 88 = 62, lies left of the left limit, 100. The left and top limits
    // have to win, or the clock would land at 62, outside the area.
    const POINT p = placeOnScreen({500, 500}, narrow);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
}

using Place = ClockFixture;

// The monitors are set before the start because the correction is part of loading. The window and
// the state take the corrected place while the file keeps 3000 and -300, so the two differ on
// purpose from here on.
TEST_F(Place, StartupBringsAStoredPlaceOffEveryMonitorBackAndKeepsTheFile) {
    const std::string stored = "[wx]\r\nwx=3000\r\n[wy]\r\nwy=-300\r\n";
    sim.monitors = kOne;
    start(stored);
    // The form's place counts 15 units to a pixel; the state's wx and wy are in pixels.
    EXPECT_EQ(sim.left, 1192 * 15);
    EXPECT_EQ(sim.top, 0);
    EXPECT_EQ(state().wx, 1192);
    EXPECT_EQ(state().wy, 0);
    EXPECT_EQ(state().hotr, 1192 + 87) << "the zone lies on the clock where it is";
    EXPECT_EQ(state().hotb, 87);
    EXPECT_EQ(ini(), stored) << "the stored place is kept for the monitor's return";
    // Writing back the same values would leave the text equal, so the calls are counted as well.
    EXPECT_EQ(sim.count("WritePrivateProfileStringA"), 0u);
}

// The steps run on one clock and build on each other: the extent that the mouse-down sets in the
// third step must still hold in the fourth, so their order matters.
TEST_F(Place, ARealPlaceMovesTheZoneWithItsExtentAndWritesNothing) {
    struct Step {
        const char* what;
        bool mouseDownFirst;
        POINT real;
        int32_t extent;
    } steps[] = {
        {"the window manager's placement after start", false, {302, 218}, 87},
        {"a second move keeps the startup extent", false, {1, 473}, 87},
        {"after a mouse-down the extent is 94", true, {640, 480}, 94},
        {"and stays 94", false, {-8, 12}, 94},
    };
    start();
    bool wrote = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.mouseDownFirst) {
            sim.mouseDownOnFace(4);  // a middle click: no drag, no menu, the place written
            wrote = true;
        }
        // Taken after the mouse-down, whose own write is expected, so that the comparison below
        // judges the move alone.
        const std::string before = ini();
        sim.moveBySystem(s.real.x, s.real.y);
        EXPECT_EQ(state().wx, s.real.x);
        EXPECT_EQ(state().wy, s.real.y);
        // The zone's end is the real place plus the extent: 302 + 87 = 389 in the first step, 640
        // + 94 = 734 in the third.
        EXPECT_EQ(state().hotr, s.real.x + s.extent);
        EXPECT_EQ(state().hotb, s.real.y + s.extent);
        EXPECT_EQ(ini(), before) << "a move by the system is not written";
        // The zone is where the window is: inside it hides, one pixel past its end does not.
        sim.cursor = {s.real.x + s.extent - 1, s.real.y + 40};
        // The pointer is acted on at the tick, so each new cursor place needs one before the state
        // is read. In the first step x 388 hides the clock and 389 shows it again.
        sim.tick();
        EXPECT_EQ(state().shown, 0);
        sim.cursor = {s.real.x + s.extent, s.real.y + 40};
        sim.tick();
        EXPECT_EQ(state().shown, 1);
    }
    EXPECT_TRUE(wrote);
    // The mouse-down of the third step came while the clock still stood where the second had put
    // it, at (1, 473). The later moves to (640, 480) and (-8, 12) must not appear.
    EXPECT_EQ(ini(), "[wx]\r\nwx=1\r\n[wy]\r\nwy=473\r\n") << "only the mouse-down wrote, the place of then";
}

// The form exists but has not loaded when the notice arrives. Were the notice kept, wx would be
// 700 and the zone would end at 787 instead of 50 + 87 = 137.
TEST_F(Place, APlaceReportedBeforeStartupSetTheZoneIsIgnored) {
    create();
    form->Form_Moved(700, 700);
    sim.load();
    EXPECT_EQ(state().wx, 50);
    EXPECT_EQ(state().hotr, 137);
}

TEST_F(Place, AChangeOfScreensBringsTheClockBackUnwritten) {
    sim.monitors = kTwo;
    start("[wx]\r\nwx=1500\r\n[wy]\r\nwy=600\r\n");
    // If the start had already moved the clock, unplugging the monitor below would prove nothing.
    ASSERT_EQ(state().wx, 1500) << "on the second monitor at start";

    // The second monitor is unplugged: the clock comes onto the first.
    sim.monitors = kOne;
    sim.screensChanged();
    EXPECT_EQ(sim.left, 1192 * 15);
    // Just x is corrected: 600 + 88 = 688 still fits in the first monitor's 1024 rows.
    EXPECT_EQ(sim.top, 600 * 15);
    EXPECT_EQ(state().wx, 1192);
    EXPECT_EQ(state().hotr, 1192 + 87);
    EXPECT_EQ(ini(), "[wx]\r\nwx=1500\r\n[wy]\r\nwy=600\r\n");

    // A panel appears over it: it moves above the panel; a change that leaves it on screen
    // does not move it.
    sim.monitors = {monitor({0, 0, 1280, 1024}, {0, 0, 1280, 650})};
    sim.screensChanged();
    // At y 600 the clock would reach 688, past the work area's end at 650, so it rises to 562.
    EXPECT_EQ(state().wy, 650 - 88);
    // Forgets the moves made so far, so the count at the end covers the last change alone.
    sim.calls.clear();
    sim.monitors = kTwo;
    sim.screensChanged();
    // The second monitor's return does not take the clock back to the stored 1500; it is wholly on
    // the first and stays there.
    EXPECT_EQ(state().wx, 1192);
    EXPECT_EQ(sim.count("SetForm"), 0u);
}

TEST_F(Place, ASecondStartShowsTheFirstIfQuenbyHidItAndEnds) {
    start();
    // Passing the first platform puts both on one simulated machine, where they share claims and
    // show requests. The same folder means the same settings file.
    sim::SimPlatform second(folder.path(), &sim);
    Form1 secondForm(second);
    second.attach(&secondForm);

    struct Case {
        const char* what;
        // Two separate ways to be hidden: a request from a second start undoes the first but must
        // leave the second, as the pointer is still on the clock.
        bool hideWithQuenby, hideUnderPointer;
        bool visibleAfter;
    } cases[] = {
        {"visible: stays visible", false, false, true},
        {"hidden by Quenby: shown", true, false, true},
        {"hidden under the pointer: stays hidden", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.hideWithQuenby) form->mini_Click();
        sim.cursor = c.hideUnderPointer ? POINT{90, 90} : POINT{600, 600};
        sim.tick();
        // The same second platform is loaded again for each row, so its record has to start empty.
        second.calls.clear();
        EXPECT_TRUE(ends([&] { second.load(); }));
        // The whole list is compared, which fixes the order, claim before signal before end, and
        // shows that nothing else was called.
        const std::vector<std::string> expected{"ClaimSettingsFile(" + sim.settingsFile() + ")",
                                                "SignalRunningClock(" + sim.settingsFile() + ")", "End"};
        EXPECT_EQ(second.calls, expected) << "no tray icon, no window shown";
        EXPECT_FALSE(second.trayIconPresent);
        EXPECT_FALSE(second.visible);
        // The signal waits until the first clock takes it; one start leaves one request.
        EXPECT_EQ(sim.deliverShowRequests(), 1);
        EXPECT_EQ(sim.visible, c.visibleAfter);
        // Moving the pointer away brings back the clock hidden under it, so the next row starts
        // from a visible one.
        sim.cursor = {600, 600};
        sim.tick();
        ASSERT_TRUE(sim.visible);
    }
    EXPECT_EQ(sim.trayAdds.size(), 1u);
}

TEST(PlaceClaims, ClocksOfOtherSettingsFilesRunSideBySideAndAClaimGoesWithItsProgram) {
    TempFolder one, two;
    // Held by pointers so that the test can end this program midway, before others that share its
    // machine.
    auto first = std::make_unique<sim::SimPlatform>(one.path());
    auto firstForm = std::make_unique<Form1>(*first);
    first->attach(firstForm.get());
    first->load();
    // Runs a whole program in the folder and tells whether it got past the claim. Platform and
    // form die on return, which releases the claim; the third call below depends on that.
    auto starts = [&](const std::string& folder) {
        sim::SimPlatform p(folder, first.get());
        Form1 f(p);
        p.attach(&f);
        try {
            p.load();
        } catch (const sim::ProgramEnded&) {
            return false;
        }
        return p.trayIconPresent;
    };
    EXPECT_TRUE(starts(two.path())) << "another folder, another settings file";
    EXPECT_FALSE(starts(one.path())) << "the same settings file";
    EXPECT_TRUE(starts(two.path())) << "the claim of the other folder went with its program";

    // A program that shares the first one's machine outlives it: the first's claim goes.
    sim::SimPlatform witness(two.path(), first.get());
    // The form goes first because it was built on a reference to the platform.
    firstForm.reset();
    first.reset();
    // The witness is never loaded, so it makes no claim of its own and merely keeps the shared
    // machine alive.
    Form1 f(witness);
    witness.attach(&f);
    sim::SimPlatform again(one.path(), &witness);
    Form1 againForm(again);
    again.attach(&againForm);
    EXPECT_NO_THROW(again.load()) << "the ended clock's claim is gone";
    EXPECT_TRUE(again.trayIconPresent);
}

// Two copies of the program in two folders they cannot write both keep their settings in the
// user's own file: one clock for that file, whichever folder it starts from.
TEST(PlaceClaims, CopiesInReadOnlyFoldersShareTheUsersFileAndItsClaim) {
    TempFolder tmp;
    const std::string one = tmp.path() + "/one", two = tmp.path() + "/two", home = tmp.path() + "/home";
    for (const std::string& f : {one, two, home}) std::filesystem::create_directories(f);
    // The environment and the read-only mark are set before the caller loads the copy, because
    // loading chooses the settings file. The folder is read-only just to the simulation.
    auto copyIn = [&](const std::string& folder, sim::SimPlatform* machine) {
        auto p = std::make_unique<sim::SimPlatform>(folder, machine);
        p->env["HOME"] = home;
        p->readOnly.insert(folder);
        return p;
    };
    const auto first = copyIn(one, nullptr);
    Form1 firstForm(*first);
    first->attach(&firstForm);
    first->load();
    // The claim names the file under HOME, not the one beside the program, and that is what lets
    // two folders collide.
    EXPECT_NE(std::find(first->calls.begin(), first->calls.end(),
                        "ClaimSettingsFile(" + home + "/.config/tarnwell/tarnwell.ini)"),
              first->calls.end());

    const auto second = copyIn(two, first.get());
    Form1 secondForm(*second);
    second->attach(&secondForm);
    EXPECT_THROW(second->load(), sim::ProgramEnded) << "both would write the user's file";
    EXPECT_EQ(first->deliverShowRequests(), 1);

    // A portable copy beside them keeps its own file, and its own clock.
    const std::string three = tmp.path() + "/three";
    std::filesystem::create_directories(three);
    // It has the same HOME, but its folder is not marked read-only, so its settings file, and with
    // it the claim, is a different one.
    sim::SimPlatform portable(three, first.get());
    portable.env["HOME"] = home;
    Form1 portableForm(portable);
    portable.attach(&portableForm);
    EXPECT_NO_THROW(portable.load());
}

}  // namespace
}  // namespace tw::test
