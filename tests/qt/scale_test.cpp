// The Linux backend at the desktop's scale: the scale asked for in Qt's variables, in the
// steps the clock draws at; the clock window at a larger size (the face into the corner, its
// edge repeated as far as the region reaches); a session with a scale of its own (the layer
// surface's) gives the core its scale, the monitors in its pixels, and its changes.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "fake_session.h"
#include "null_events.h"
#include "platform/qt/platform.h"
#include "platform/qt/scale.h"
#include "platform/qt/window.h"

namespace tw::qt::test {
namespace {

TEST(DesktopScale, QtsScaleVariablesMultiplyInQuarterSteps) {
    struct Case {
        const char *factor, *screens;
        double scale;
    };
    const Case cases[] = {
        {"", "", 1},     {"1.5", "", 1.5},  {"2", "", 2},   {"", "2", 2},   {"", "DP-1=1.25;HDMI-1=2", 1.25},
        {"1.5", "2", 3}, {"1.3", "", 1.25}, {"0.5", "", 1}, {"abc", "", 1}, {"", "=", 1},
        {"9", "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " / " << c.screens);
        EXPECT_DOUBLE_EQ(clockScale(desktopScale(0, c.factor, c.screens)), c.scale);
    }
}

Surface face(int size, uint32_t rgb) { return Surface("Picture1", size, size, rgb); }

TEST(ClockWindowAtScale, TheFaceFillsTheCornerAndItsEdgeReachesTheRegion) {
    ClockWindow w;
    w.resize(176, 176);
    w.setFaceSize(172);
    const QRect band = w.setFace(face(172, 0x102030));
    ASSERT_EQ(w.image().width(), 176);
    EXPECT_EQ(band, QRect(0, 0, 176, 175)) << "rows 0 to 174: the face and its repeated last row";
    auto shown = [&](int x, int y) { return w.image().pixel(x, y); };
    EXPECT_EQ(shown(171, 171), 0xFF102030u);
    EXPECT_EQ(shown(174, 100), 0xFF102030u) << "the edge repeated to the region's last column";
    EXPECT_EQ(shown(100, 174), 0xFF102030u);
    EXPECT_EQ(shown(175, 100), 0xFF000000u) << "the window's last column is outside the region";
    // Back at 1x the image follows the window.
    w.resize(88, 88);
    w.setFaceSize(86);
    EXPECT_EQ(w.setFace(face(86, 0x405060)), QRect(0, 0, 88, 87));
    EXPECT_EQ(w.image().width(), 88);
}

// Counts the changes of scale; every other event is nothing to these tests.
class ScaleEvents final : public tw::test::NullEvents {
public:
    int changes = 0;
    void Form_ScaleChanged() override { ++changes; }
};

TEST(SurfaceScale, TheSessionsOwnScaleIsTheCoresWithTheMonitorsInItsPixels) {
    auto fake = std::make_unique<FakeSession>();
    FakeSession* session = fake.get();
    session->ownScale = 2;
    QtPlatform platform(std::move(fake));
    ScaleEvents events;
    platform.attach(&events);
    EXPECT_DOUBLE_EQ(platform.FormScale(), 2);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::vector<Monitor> monitors = platform.Monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(monitors.front().area.right - monitors.front().area.left, 2 * screen.width());
    EXPECT_EQ(monitors.front().area.bottom - monitors.front().area.top, 2 * screen.height());
    session->host().scaleChanged();
    EXPECT_EQ(events.changes, 1);
    session->ownScale.reset();  // a session without one: the desktop's scale (none offscreen)
    EXPECT_DOUBLE_EQ(platform.FormScale(), 1);
}

}  // namespace
}  // namespace tw::qt::test
