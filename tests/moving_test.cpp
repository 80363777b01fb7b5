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

TEST_F(Moving, TicksInADragTestTheZoneOfThePlaceBeforeItAndTheNewPlaceIsReadAtItsEnd) {
    // Ctrl let go after the press: the pointer carries the window to the right. The zone stays
    // at (50, 50) until the drag has ended, so the clock hides while the pointer is in it and
    // shows once the pointer is out, with no blink after; a window manager's move meanwhile is
    // not heard, and the place after the drag is what the core keeps and saves.
    start();
    std::vector<int> shown;
    sim.onDrag = [&] {
        for (int x : {94, 130, 170, 230}) {
            sim.cursor = {x, 94};
            sim.moveWindowTo(x - 44, 50);
            sim.tick();
            shown.push_back(state().shown);
        }
        sim.moveBySystem(188, 52);  // its zone would hold the pointer at (230, 94)
        sim.tick();
        shown.push_back(state().shown);
        EXPECT_EQ(state().wx, 50) << "no place heard during the drag";
    };
    sim.mouseDownOnFace(1);
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 1}));
    EXPECT_EQ(state().wx, 188);
    EXPECT_EQ(state().wy, 52);
    EXPECT_EQ(state().hotr, 282);
    EXPECT_EQ(state().hotb, 146);
    EXPECT_EQ(ini(), "[wx]\r\nwx=188\r\n[wy]\r\nwy=52\r\n");
    sim.moveBySystem(300, 300);  // after the drag the window manager's moves are heard again
    EXPECT_EQ(state().wx, 300);
    EXPECT_EQ(state().hotr, 394);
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

// A tray host that draws the menu itself (a D-Bus menu) reports the item chosen there; the
// clock then runs exactly what follows the pop-up's return for that item: the same calls, the
// same settings file, the same state.
TEST(TrayMenuDrawnByTheHost, AChoiceRunsWhatThePopUpsChoiceRuns) {
    struct Row {
        const char* name;
        bool acts;  // the choice calls the platform at all
    } rows[] = {
        {"seh", true},  {"ta", true},  {"ts", true},  {"mini", true}, {"exi", true},      {"q1", true}, {"q10", true},
        {"ver", false}, {"by", false}, {"qt", false}, {"qwe", false}, {"haihunn", false}, {"h", false},
    };
    const std::string ini = "[seh]\r\nseh=0\r\n[wx]\r\nwx=40\r\n[wy]\r\nwy=60\r\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig popup(ini), host(ini);
        for (Rig* r : {&popup, &host}) {
            r->sim.setTime(2026, 12, 20, 10, 10, 30);
            r->sim.tick();
            r->sim.calls.clear();
        }
        popup.sim.onPopupMenu = [&](const MenuItem&, int) { return std::string(row.name); };
        bool popupEnded = false, hostEnded = false;
        try {
            popup.sim.trayEvent(516);
        } catch (const sim::ProgramEnded&) {
            popupEnded = true;
        }
        try {
            host.sim.chooseInTrayMenu(row.name);
        } catch (const sim::ProgramEnded&) {
            hostEnded = true;
        }
        // The pop-up path first handles pending events and opens the menu; the rest is the choice's.
        ASSERT_GE(popup.sim.calls.size(), 2u);
        const std::vector<std::string> opening{"DoEvents", "PopupMenu(0)"};
        EXPECT_EQ(std::vector<std::string>(popup.sim.calls.begin(), popup.sim.calls.begin() + 2), opening);
        // Each rig has a folder of its own: calls are compared with it left out.
        auto inFolder = [](const Rig& r, std::vector<std::string> calls) {
            for (std::string& c : calls)
                for (size_t at; (at = c.find(r.folder.path())) != std::string::npos;)
                    c.replace(at, r.folder.path().size(), "FOLDER");
            return calls;
        };
        const std::vector<std::string> afterChoice(popup.sim.calls.begin() + 2, popup.sim.calls.end());
        EXPECT_EQ(inFolder(host, host.sim.calls), inFolder(popup, afterChoice));
        EXPECT_EQ(!host.sim.calls.empty(), row.acts);
        EXPECT_EQ(hostEnded, popupEnded);
        EXPECT_EQ(hostEnded, std::string(row.name) == "exi");
        EXPECT_EQ(readFile(host.sim.settingsFile()), readFile(popup.sim.settingsFile()));
        EXPECT_EQ(host.form.state().sehon, popup.form.state().sehon);
        EXPECT_EQ(host.form.mnuEdit(), popup.form.mnuEdit());
        EXPECT_EQ(host.sim.visible, popup.sim.visible);
        EXPECT_EQ(host.sim.dialogVisible, popup.sim.dialogVisible);
        EXPECT_EQ(host.sim.clipboard, popup.sim.clipboard);
        EXPECT_EQ(host.sim.timer2.interval, popup.sim.timer2.interval);
    }
}

// The host asks for the menu before it shows it: what it gets is the tree the pop-up would
// show at that moment, the second hand's mark as it stands, whichever menu last changed it.
TEST_F(Moving, TrayMenuDrawnByTheHostIsTheTreeAsItStands) {
    create();
    EXPECT_FALSE(sim.trayMenu()) << "no icon before startup adds it";
    sim.load();
    MenuItem shown;
    sim.onPopupMenu = [&](const MenuItem& menu, int) {
        shown = menu;
        return std::string();
    };
    auto secondHandMark = [&] {
        const std::optional<MenuItem> menu = sim.trayMenu();
        EXPECT_TRUE(menu);
        EXPECT_EQ(menu->items.at(0).name, "seh");
        return menu->items.at(0).checked;
    };
    sim.trayEvent(516);
    EXPECT_EQ(sim.trayMenu(), shown) << "the same tree, captions and marks as the pop-up";
    EXPECT_FALSE(secondHandMark()) << "no settings file: no second hand";

    sim.chooseInTrayMenu("seh");
    EXPECT_TRUE(secondHandMark());
    EXPECT_EQ(state().sehon, -1);

    sim.onPopupMenu = [](const MenuItem&, int) { return std::string("seh"); };
    sim.ctrl = true;
    sim.mouseDownOnFace(2);  // turned off from the face's menu
    EXPECT_FALSE(secondHandMark());
    EXPECT_NE(ini().find("[seh]\r\nseh=0\r\n"), std::string::npos) << ini();
}

}  // namespace
}  // namespace tw::test
