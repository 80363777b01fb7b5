// The sessions' own decisions, as plain functions and state, without a display: which place to
// ask for and read, the second placement request after a window manager's placement, the Xwayland pointer correction
// and see-through hiding, the layer surface's pointer once it is gone, the drag's grip, the place reports around a
// drag, and the monitors the on-screen rule reads.
#include <gtest/gtest.h>

#include <optional>

#include "platform/qt/drag.h"
#include "platform/qt/plainsession.h"
#include "platform/qt/screens.h"
#include "platform/qt/wayland/layersession.h"
#include "platform/qt/wayland/xwayland.h"
#include "platform/qt/x11/placement.h"

namespace tw::qt::test {
namespace {

TEST(MapPlacement, APlaceMovedByTheWindowManagerAtTheMapIsAskedOnceMore) {
    MapPlacement m;
    EXPECT_EQ(m.found({10, 10}), std::nullopt) << "no map yet: any place is the real one";
    m.mapped({300, 300});
    EXPECT_EQ(m.found({300, 300}), std::nullopt) << "placed where it asked";
    EXPECT_EQ(m.found({302, 318}), QPoint(300, 300)) << "i3's decoration: asked once more";
    EXPECT_EQ(m.found({302, 318}), std::nullopt) << "once: then it is where it really is";
}

TEST(MapPlacement, APlaceAskedInTheMomentIsTheOneAskedAgain) {
    MapPlacement m;
    const unsigned first = m.mapped({300, 300});
    m.asked({440, 330});  // the drag (or the on-screen rule) moved it meanwhile
    EXPECT_EQ(m.found({302, 318}), QPoint(440, 330));
    m.asked({10, 10});  // after the moment's one request: no moment
    EXPECT_EQ(m.found({12, 28}), std::nullopt);

    m.mapped({300, 300});
    m.over(first);  // the first map's moment ending leaves the second's
    EXPECT_EQ(m.found({0, 0}), QPoint(10, 10)) << "the place last asked for";
    const unsigned third = m.mapped({300, 300});
    m.over(third);
    EXPECT_EQ(m.found({0, 0}), std::nullopt) << "the moment is over: the window manager may place it";
}

TEST(MapPlacement, AMapAsksForThePlaceLastAskedForNotWhereTheMapBeforeWasPlaced) {
    // A start with the pointer resting on the place: shown, placed 9 px low by fvwm3, hidden at
    // once; Qt's geometry then holds the placement, and the next map must not take it as asked.
    MapPlacement m;
    m.asked({300, 300});
    m.mapped({300, 300});
    m.mapped({300, 309});  // the hide came before the place was read: where Qt has it now
    EXPECT_EQ(m.found({300, 309}), QPoint(300, 300)) << "the window manager's placement is undone";
    EXPECT_EQ(m.lastAsked(), QPoint(300, 300));
    MapPlacement fresh;
    fresh.mapped({120, 40});  // nothing asked yet: where Qt has it
    EXPECT_EQ(fresh.found({122, 58}), QPoint(120, 40));
}

TEST(MapPlacement, UntilThePlaceAskedAgainIsReachedThePlacesOnTheWayAreNoneOfTheWindows) {
    MapPlacement m;
    m.mapped({440, 330});
    EXPECT_FALSE(m.awaiting({439, 329})) << "nothing asked again yet";
    ASSERT_EQ(m.found({439, 329}), QPoint(440, 330));  // awesome's frame corner
    EXPECT_TRUE(m.awaiting({439, 329})) << "the notice of the placement itself, again";
    EXPECT_TRUE(m.awaiting({423, 22})) << "a place on the way";
    EXPECT_FALSE(m.awaiting({440, 330})) << "answered";
    EXPECT_FALSE(m.awaiting({423, 22})) << "and over: the window manager's later moves are real";

    m.mapped({300, 300});
    ASSERT_EQ(m.found({302, 318}), QPoint(300, 300));
    m.asked({420, 325});  // the drag goes on meanwhile: its place is the answer awaited
    EXPECT_TRUE(m.awaiting({300, 300}));
    EXPECT_FALSE(m.awaiting({420, 325}));
    m.mapped({300, 300});
    ASSERT_EQ(m.found({302, 318}), QPoint(420, 325)) << "the place last asked for";
    m.answerDue();  // no answer in the window manager's moment: wherever it is, is its place
    EXPECT_FALSE(m.awaiting({302, 318}));
}

TEST(Place, TheWindowItselfIsPlacedInsideAWindowManagersFrame) {
    EXPECT_EQ(frameMoveFor({300, 300}, {302, 318}, {300, 300}), QPoint(298, 282)) << "a frame of 2 and 18";
    EXPECT_EQ(frameMoveFor({300, 300}, {50, 50}, {50, 50}), QPoint(300, 300)) << "no frame";
}

TEST(Place, AShownWindowIsWhereTheServerHasItAHiddenOneWhereItAsks) {
    EXPECT_EQ(formPlaceOf(true, QPoint(302, 318), {300, 300}), QPoint(302, 318));
    EXPECT_EQ(formPlaceOf(false, QPoint(298, 282), {300, 300}), QPoint(300, 300))
        << "awesome leaves a hidden window at its frame's corner";
    EXPECT_EQ(formPlaceOf(true, std::nullopt, {300, 300}), QPoint(300, 300)) << "no answer from the server";
}

TEST(Xwayland, APointerNotSeenOverTheWindowIsTakenOutOfTheStaleArea) {
    const QRect window(300, 300, 88, 88);
    const TickWatch zone{250, 250, 337, 337};  // the core's zone before the placement is reported
    const QRect area = xwayland::staleArea(window, zone);
    EXPECT_EQ(area, QRect(QPoint(250, 250), QPoint(387, 387)));
    EXPECT_EQ(xwayland::staleArea(window, std::nullopt), window);
    struct Case {
        const char* what;
        Pointer p;
        bool over;
        Pointer expected;
    } cases[] = {
        {"stale inside the window", {344, 344, false, false}, false, {249, 344, false, false}},
        {"stale inside the zone alone", {260, 260, true, true}, false, {249, 260, true, true}},
        {"seen over the window", {344, 344, false, false}, true, {344, 344, false, false}},
        {"outside both", {100, 344, false, false}, false, {100, 344, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(xwayland::corrected(c.p, c.over, area), c.expected);
    }
}

TEST(Xwayland, UnderThePointerItHidesSeeThroughAndIsUnmappedOnceThePointerLeft) {
    EXPECT_EQ(xwayland::hideFor(true), xwayland::Hide::SeeThrough);
    EXPECT_EQ(xwayland::hideFor(false), xwayland::Hide::Unmap);
    EXPECT_TRUE(xwayland::unmapAfterTick(true, false));
    EXPECT_FALSE(xwayland::unmapAfterTick(true, true)) << "its crossings are still needed";
    EXPECT_FALSE(xwayland::unmapAfterTick(false, false)) << "shown: stays";
}

TEST(LayerSurface, APointerGoneElsewhereIsJustOutsideTheClock) {
    EXPECT_EQ(layerPointer(true, {120, 130}, {100, 100}, true, true), (Pointer{120, 130, true, true}));
    EXPECT_EQ(layerPointer(false, {120, 130}, {100, 100}, false, false), (Pointer{99, 99, false, false}));
    EXPECT_EQ(layerPointer(false, {0, 0}, {-30, -7}, false, false), (Pointer{-31, -8, false, false}));
}

TEST(LayerSurface, OnlyPressesOnTheFaceCount) {
    EXPECT_TRUE(pressOnFace(0, 0));
    EXPECT_TRUE(pressOnFace(85, 85));
    EXPECT_FALSE(pressOnFace(86, 40)) << "the form's column past Picture1";
    EXPECT_FALSE(pressOnFace(40, 86));
    EXPECT_FALSE(pressOnFace(-1, 40));
}

TEST(Drag, TheGripIsThePressOnTheFaceElseWhereThePointerIsOnTheWindow) {
    EXPECT_EQ(dragGrip(QPoint(44, 40), {500, 500}, {300, 300}), QPoint(44, 40));
    EXPECT_EQ(dragGrip(std::nullopt, {344, 350}, {300, 300}), QPoint(44, 50));
}

TEST(Drag, NoPlaceIsReportedWhileItRunsAndTheDropIsWhatTheCoreKnows) {
    PlaceReports r;
    EXPECT_TRUE(r.found({300, 300})) << "the show";
    EXPECT_FALSE(r.found({300, 300})) << "once";
    r.dragStarted();
    EXPECT_FALSE(r.found({340, 310})) << "the drag's own move";
    EXPECT_FALSE(r.found({-15, -15})) << "a window manager's move during the drag";
    r.dragEnded({440, 330});
    ASSERT_TRUE(r.held().has_value());
    EXPECT_EQ(*r.held(), QPoint(440, 330)) << "the core reads the drop";
    EXPECT_FALSE(r.found({440, 330})) << "and knows it: no report of it";
    EXPECT_EQ(r.read([] { return QPoint(-15, -15); }), QPoint(440, 330)) << "read once, at the drop";
    r.release();
    EXPECT_FALSE(r.held().has_value());
    EXPECT_TRUE(r.found({442, 348})) << "a later move is heard";
    EXPECT_FALSE(r.held().has_value());

    // An event's readings: the first asks, the others have its answer until the event is over.
    EXPECT_EQ(r.read([] { return QPoint(300, 300); }), QPoint(300, 300));
    EXPECT_EQ(r.read([] { return QPoint(-15, -15); }), QPoint(300, 300));
    r.release();
    EXPECT_EQ(r.read([] { return QPoint(302, 318); }), QPoint(302, 318));
}

TEST(Monitors, EachScreenWithItsWorkAreaAndNoStandIn) {
    const std::vector<Monitor> m = monitorsOf({{QRect(0, 0, 1024, 768), QRect(0, 24, 1024, 744)},
                                               {QRect(), QRect()},
                                               {QRect(1024, 0, 800, 600), QRect(1024, 0, 800, 600)}});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].area.right, 1024);
    EXPECT_EQ(m[0].area.bottom, 768);
    EXPECT_EQ(m[0].work.top, 24);
    EXPECT_EQ(m[1].area.left, 1024);
    EXPECT_EQ(m[1].work.right, 1824);
}

}  // namespace
}  // namespace tw::qt::test
