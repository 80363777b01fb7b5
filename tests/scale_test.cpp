// The clock at a screen scale s on the sim backend: the window round(88 s) device pixels with
// its region and hide zone at the same scale, the stored place in logical pixels on reading,
// after a drag and after a change of scale, and the on-screen rule at the scaled size.
#include "app/screens.h"
#include "settings/settings.h"
#include "sim_fixture.h"

namespace tw::test {
namespace {

struct Scale : ClockFixture {
    // Starts the clock at `scale` with the place (wx, wy) stored.
    void startAt(double scale, int wx = 50, int wy = 50) {
        sim.scale = scale;
        start("[wx]\r\nwx=" + std::to_string(wx) + "\r\n[wy]\r\nwy=" + std::to_string(wy) + "\r\n");
    }
    int widthPixels() const { return static_cast<int>(std::lround(sim.width * sim.scale / 15)); }
    int leftPixels() const { return static_cast<int>(std::lround(sim.left * sim.scale / 15)); }
    bool hidesAt(int32_t x, int32_t y) {
        sim.cursor = {x, y};
        sim.tick();
        const bool hidden = !sim.visible;
        sim.cursor = {-1000, -1000};
        sim.tick();
        return hidden;
    }
};

TEST_F(Scale, TheWindowItsRegionAndTheHideZoneFollowTheScale) {
    struct Case {
        double scale;
        int window, regionFrom, zone, face;
    };
    const Case cases[] = {{1, 88, 1, 87, 86},       {1.25, 110, 1, 109, 108}, {1.5, 132, 2, 131, 129},
                          {1.75, 154, 2, 152, 151}, {2, 176, 2, 174, 172},    {3, 264, 3, 261, 258}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        TempFolder f;
        sim::SimPlatform p(f.path());
        p.scale = c.scale;
        writeFile(p.settingsFile(), "[wx]\r\nwx=100\r\n[wy]\r\nwy=60\r\n");
        Form1 clock(p);
        p.attach(&clock);
        p.load();
        const int wx = static_cast<int>(std::lround(100 * c.scale)), wy = static_cast<int>(std::lround(60 * c.scale));
        EXPECT_EQ(clock.state().wx, wx);
        EXPECT_EQ(clock.state().wy, wy);
        EXPECT_DOUBLE_EQ(p.left, wx * 15 / c.scale);
        EXPECT_DOUBLE_EQ(p.width, c.window * 15 / c.scale);
        EXPECT_DOUBLE_EQ(p.height, c.window * 15 / c.scale);
        EXPECT_EQ(p.count("CreateEllipticRgn(" + std::to_string(c.regionFrom) + "," + std::to_string(c.regionFrom) +
                          "," + std::to_string(c.window) + "," + std::to_string(c.window) + ")"),
                  1u);
        EXPECT_EQ(clock.state().hotr, wx + c.zone);
        EXPECT_EQ(clock.state().hotb, wy + c.zone);
        p.setTime(2026, 12, 20, 10, 10, 30);
        p.tick();
        EXPECT_EQ(clock.surfaces().Picture1.width, c.face);
        ASSERT_NE(p.presented, nullptr);
        EXPECT_EQ(p.presented->width, c.face);
    }
}

TEST_F(Scale, TheHideZoneEndsBeforeItsScaledLimit) {
    startAt(2);  // the window at (100, 100), the zone's limits 100 and 274
    EXPECT_FALSE(hidesAt(100, 150));
    EXPECT_TRUE(hidesAt(101, 150));
    EXPECT_TRUE(hidesAt(273, 273));
    EXPECT_FALSE(hidesAt(274, 150));
    EXPECT_FALSE(hidesAt(150, 274));
}

TEST_F(Scale, ADragStoresThePlaceInLogicalPixels) {
    startAt(2);
    sim.onDrag = [&] { sim.moveWindowTo(301, 201); };
    sim.mouseDownOnFace(1);
    EXPECT_EQ(state().wx, 301);
    EXPECT_EQ(state().hotr, 301 + 188);     // the longer zone of a mouse-down, at 2x
    EXPECT_EQ(rini(sim, kSettingWx), 151);  // 150.5 rounds up
    EXPECT_EQ(rini(sim, kSettingWy), 101);  // 100.5
}

TEST_F(Scale, APlaceReadAndStoredAgainKeepsItsNumber) {
    for (const double scale : {1.25, 1.5, 1.75, 2.0, 3.0})
        for (int32_t v = -300; v <= 300; ++v) {
            ASSERT_EQ(toLogicalPixels(toDevicePixels(v, scale), scale), v) << scale;
        }
    EXPECT_EQ(toDevicePixels(2000000000, 3), INT32_MAX);
    EXPECT_EQ(toDevicePixels(-2000000000, 3), INT32_MIN);
    // A right click on an unmoved clock stores the place it read.
    startAt(1.5, 77, -13);
    sim.onPopupMenu = [](const MenuItem&, int) { return std::string(); };
    sim.mouseDownOnFace(2);
    EXPECT_EQ(rini(sim, kSettingWx), 77);
    EXPECT_EQ(rini(sim, kSettingWy), -13);
}

TEST_F(Scale, TheOnScreenRuleKeepsTheScaledWindowOnTheWorkArea) {
    sim.monitors = {{{0, 0, 3840, 2160}, {0, 0, 3840, 2100}}};
    startAt(2, 1900, 1040);  // at 2x (3800, 2080): 176 pixels would reach past the work area
    EXPECT_EQ(state().wx, 3840 - 176);
    EXPECT_EQ(state().wy, 2100 - 176);
    EXPECT_EQ(ini().find("wx=1900") != std::string::npos, true) << "the stored place is kept";
}

TEST_F(Scale, AChangeOfScaleResizesReshapesAndRedrawsWithoutWriting) {
    startAt(1);
    sim.setTime(2026, 12, 20, 10, 10, 30);
    sim.tick();
    const std::string before = ini();
    const size_t refreshes = static_cast<size_t>(sim.refreshes);
    sim.scaleChanged(2);
    EXPECT_EQ(widthPixels(), 176);
    EXPECT_EQ(leftPixels(), 50) << "the place in device pixels stays";
    EXPECT_EQ(sim.count("CreateEllipticRgn(2,2,176,176)"), 1u);
    EXPECT_EQ(state().hotr, 50 + 174);
    EXPECT_EQ(form->surfaces().Picture1.width, 172);
    EXPECT_GT(static_cast<size_t>(sim.refreshes), refreshes);
    EXPECT_EQ(sim.presented->width, 172);
    EXPECT_EQ(ini(), before);
    // After a mouse-down the zone is the longer one, and stays so at the next scale.
    sim.onPopupMenu = [](const MenuItem&, int) { return std::string(); };
    sim.mouseDownOnFace(2);
    EXPECT_EQ(state().hotr, 50 + 188);
    sim.scaleChanged(1.5);
    EXPECT_EQ(state().hotr, 50 + 141);
    EXPECT_EQ(widthPixels(), 132);
}

TEST_F(Scale, AStartOntoAMonitorOfAnotherScaleEndsAtThatScale) {
    // The window goes onto a monitor at 2x as startup moves it there: the clock ends its startup
    // at 2x, its place where the move put it, nothing written.
    sim.onMoved = [&] {
        if (sim.scale == 1) sim.scaleChanged(2);
    };
    startAt(1, 1500, 60);
    sim.onMoved = nullptr;
    EXPECT_EQ(form->surfaces().g.scale, 2);
    EXPECT_EQ(widthPixels(), 176);
    EXPECT_EQ(state().wx, 1500);
    EXPECT_EQ(state().hotr, 1500 + 174);
    EXPECT_EQ(ini().find("wx=1500") != std::string::npos, true);
}

}  // namespace
}  // namespace tw::test
