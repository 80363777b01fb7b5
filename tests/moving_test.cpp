// Mouse-down on the face (drag, menu, any button) and the tray icon's callback.
#include "sim_fixture.h"

namespace tw::test {
namespace {

using Moving = ClockFixture;

TEST_F(Moving, EveryButtonRewritesThePositionAndWidensTheZone) {
    struct Case {
        int16_t button;
        bool drags, menu;
    } cases[] = {{1, true, false}, {2, false, true}, {4, false, false}, {3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Rig r;
        sim::SimPlatform& p = r.sim;
        Form1& f = r.form;
        p.calls.clear();
        p.mouseDownOnFace(c.button);
        EXPECT_EQ(p.count("ReleaseCapture"), c.drags ? 1u : 0u);
        EXPECT_EQ(p.count("SendMessageA(4660,0xa1,2,0)"), c.drags ? 1u : 0u);
        EXPECT_EQ(p.count("PopupMenu(2)"), c.menu ? 1u : 0u);
        EXPECT_EQ(f.state().wx, 50);
        EXPECT_EQ(f.state().hotr, 144);
        EXPECT_EQ(f.state().hotb, 144);
        EXPECT_EQ(readFile(p.settingsFile()), "[wx]\r\nwx=50\r\n[wy]\r\nwy=50\r\n");
    }
}

TEST_F(Moving, DragMovesTheWindowAndTheNewPlaceIsRememberedWithSigns) {
    start();
    std::vector<int> hiddenDuringDrag;
    sim.onDrag = [&] {
        sim.moveWindowTo(-30, -7);  // partly past the left and upper edges
        sim.cursor = {60, 60};      // nested ticks still test the zone of the old place
        sim.tick();
        hiddenDuringDrag.push_back(state().shown == 0);
    };
    sim.mouseDownOnFace(1);
    EXPECT_EQ(hiddenDuringDrag, std::vector<int>{1});
    EXPECT_EQ(state().wx, -30);
    EXPECT_EQ(state().wy, -7);
    EXPECT_EQ(state().hotr, 64);
    EXPECT_EQ(state().hotb, 87);
    EXPECT_EQ(ini(), "[wx]\r\nwx=-30\r\n[wy]\r\nwy=-7\r\n");

    // The next start puts it there again.
    sim::SimPlatform p(folder.path());
    Form1 f(p);
    p.attach(&f);
    p.load();
    EXPECT_EQ(p.left, -450);
    EXPECT_EQ(p.top, -105);
}

TEST_F(Moving, PositionReadBackRoundsHalfToEven) {
    start();
    struct Case {
        double twips;
        int32_t px;
    } cases[] = {{97.5, 6}, {112.5, 8}, {-97.5, -6}, {1507.4, 100}, {1507.6, 101}};
    for (const Case& c : cases) {
        sim.onDrag = [&] { sim.left = c.twips; };
        sim.mouseDownOnFace(1);
        EXPECT_EQ(state().wx, c.px) << c.twips;
    }
}

TEST_F(Moving, ExitChosenInTheFaceMenuWritesNothing) {
    start();
    sim.onPopupMenu = [](const MenuItem&, int) { return std::string("exi"); };
    EXPECT_TRUE(ends([&] { sim.mouseDownOnFace(2); }));
    EXPECT_FALSE(std::filesystem::exists(sim.settingsFile()));
    EXPECT_EQ(state().hotr, 137) << "the step after the menu never ran";
}

TEST_F(Moving, ChoiceInTheFaceMenuRunsBeforeThePositionIsWritten) {
    start();
    sim.onPopupMenu = [](const MenuItem& m, int flags) {
        EXPECT_EQ(flags, kPopupMenuRightButton);
        EXPECT_EQ(m.name, "mnuEdit");
        return std::string("seh");
    };
    sim.mouseDownOnFace(2);
    EXPECT_EQ(ini(), "[seh]\r\nseh=-1\r\n[wx]\r\nwx=50\r\n[wy]\r\nwy=50\r\n");
}

TEST_F(Moving, TrayCallbackActsOnLeftAndRightPressesOnly) {
    start();
    struct Case {
        uint32_t message;
        bool toggles, menu;
    } cases[] = {{kWM_MOUSEMOVE, false, false},     {kWM_LBUTTONDOWN, true, false}, {kWM_LBUTTONUP, false, false},
                 {kWM_LBUTTONDBLCLK, false, false}, {kWM_RBUTTONDOWN, false, true}, {kWM_RBUTTONUP, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const bool wasVisible = sim.visible;
        sim.calls.clear();
        sim.trayEvent(c.message);
        EXPECT_EQ(sim.visible, c.toggles ? !wasVisible : wasVisible);
        EXPECT_EQ(sim.count("PopupMenu(0)"), c.menu ? 1u : 0u);
        if (c.menu) {
            const std::vector<std::string> expected{"DoEvents", "PopupMenu(0)"};
            EXPECT_EQ(sim.calls, expected) << "pending events first, then the menu with no flags";
        }
        EXPECT_EQ(state().shown, 1);
        if (c.toggles) sim.trayEvent(kWM_LBUTTONDOWN);  // back as it was
    }
}

TEST_F(Moving, DoubleClickOnTheTrayIconTogglesOnce) {
    start();
    for (uint32_t m : {kWM_LBUTTONDOWN, kWM_LBUTTONUP, kWM_LBUTTONDBLCLK, kWM_LBUTTONUP}) sim.trayEvent(m);
    EXPECT_FALSE(sim.visible);
}

TEST_F(Moving, TrayMenuOpensWhetherTheClockIsVisibleOrNot) {
    start();
    sim.trayEvent(kWM_LBUTTONDOWN);
    ASSERT_FALSE(sim.visible);
    std::string chosen = "mini";
    sim.onPopupMenu = [&](const MenuItem&, int) { return chosen; };
    sim.trayEvent(kWM_RBUTTONDOWN);
    EXPECT_TRUE(sim.visible) << "Quenby chosen from the tray shows it again";
    EXPECT_FALSE(form->mnuEdit().visible);
}

}  // namespace
}  // namespace tw::test
