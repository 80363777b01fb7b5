// The hub (QtPlatform) against a fake session, on Qt's offscreen platform: the drag's contract
// (no place heard while it runs, the new place read once when it has ended) and the tick's
// pointer and Ctrl taken from one sample.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <vector>

#include "fake_session.h"
#include "null_events.h"
#include "platform/qt/platform.h"

namespace tw::qt::test {
namespace {

// The core's part, as far as these tests need it: a left press drags and then reads the place,
// as the core's press handler does; the place reports are kept.
class Core final : public tw::test::NullEvents {
public:
    Core(Platform& p, const FakeSession& session) : p_(p), session_(session) {}
    struct Moved {
        QPoint at;
        bool duringDrag;
    };
    std::vector<Moved> moved;
    std::optional<QPoint> readAfterDrag;   // what a press read (after its drag, for the left button)
    int ticks = 0, ticksAfterRelease = 0;  // ticks, and those between the release and the reading
    int ticksInDrag = 0;                   // ticks while the core waits for the drag

    void Picture1_MouseDown(int16_t button, int16_t, float, float) override {
        if (button == 1) {
            p_.ReleaseCapture();
            const int32_t zero = 0;
            dragging_ = true;
            p_.SendMessageA(p_.FormHwnd(), kWM_NCLBUTTONDOWN, kHTCAPTION, &zero);
            dragging_ = false;
        }
        readAfterDrag = QPoint(static_cast<int>(p_.FormLeft() / 15), static_cast<int>(p_.FormTop() / 15));
        read_ = true;
    }
    void Form_Moved(int32_t x, int32_t y) override { moved.push_back({{x, y}, dragging_}); }
    std::optional<TickWatch> Timer1_Watch() const override { return TickWatch{300, 300, 387, 387}; }

    void Timer1_Timer() override {
        ++ticks;
        if (dragging_) ++ticksInDrag;
        if (session_.released && !read_) ++ticksAfterRelease;
    }

private:
    Platform& p_;
    const FakeSession& session_;
    bool read_ = false;
    bool dragging_ = false;
};

class Hub : public ::testing::Test {
protected:
    FakeSession* session = nullptr;
    std::unique_ptr<QtPlatform> platform;
    std::unique_ptr<Core> core;

    void SetUp() override {
        auto fake = std::make_unique<FakeSession>();
        session = fake.get();
        platform = std::make_unique<QtPlatform>(std::move(fake));
        core = std::make_unique<Core>(*platform, *session);
        platform->attach(core.get());
    }
    // The window shown at (300, 300), its place reported as after a show.
    void showAt300() {
        platform->SetFormLeft(300 * 15);
        platform->SetFormTop(300 * 15);
        platform->SetFormWidth(88 * 15);
        platform->SetFormHeight(88 * 15);
        platform->SetFormVisible(true);
        settle();
        ASSERT_EQ(core->moved.size(), 1u) << "the show is reported";
        core->moved.clear();
    }
    // A press on the face at (44, 44) and a drag along `path`, which ends with the button up.
    void dragAlong(std::vector<QPoint> path) {
        session->now = {344, 344, false, true};
        session->path.push_back(session->now);  // where the drag starts: the press
        for (const QPoint& p : path) session->path.push_back({p.x(), p.y(), false, true});
        session->path.push_back({path.back().x(), path.back().y(), false, false});
        session->host().press(1, 0, 44, 44);
        settle();
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(Hub, TheDragsMovesAreNotHeardAndTheNewPlaceIsReadOnceItHasEnded) {
    showAt300();
    dragAlong({{364, 350}, {404, 360}, {444, 370}, {484, 374}});
    EXPECT_EQ(session->asked.back(), QPoint(440, 330)) << "the grip stays under the pointer";
    for (const Core::Moved& m : core->moved)
        EXPECT_FALSE(m.duringDrag) << "heard during the drag: " << m.at.x() << "," << m.at.y();
    ASSERT_TRUE(core->readAfterDrag.has_value());
    EXPECT_EQ(*core->readAfterDrag, QPoint(440, 330));
    EXPECT_TRUE(core->moved.empty()) << "the place the core read is not reported again";

    // A move that is not the drag's is heard again.
    session->askPlace({500, 200});
    settle();
    ASSERT_EQ(core->moved.size(), 1u);
    EXPECT_EQ(core->moved[0].at, QPoint(500, 200));
}

TEST_F(Hub, AWindowManagersTransientPlaceDoesNotSplitTheReadingAfterTheDrag) {
    // Under i3 the window stood at (440, 330) after the drag while the file got wx = 440 and
    // wy = -15 (or wy = 348, i3's +2,+18): the place was read twice, left and top, and the window
    // manager's transient place came between the two readings.
    showAt300();
    session->atRelease = {{440, 330}, {440, 330}, {-15, -15}};
    dragAlong({{404, 360}, {484, 374}});
    ASSERT_TRUE(core->readAfterDrag.has_value());
    EXPECT_EQ(*core->readAfterDrag, QPoint(440, 330));
}

TEST_F(Hub, NoTickRunsBetweenTheReleaseAndTheReadingOfTheNewPlace) {
    // The window manager takes a while to carry out the last move. Meanwhile the pointer may be
    // back over the old place: a tick would test the zone there, hide the clock and show it again.
    showAt300();
    platform->SetTimerInterval(TimerId::Timer1, 1);
    platform->SetTimerEnabled(TimerId::Timer1, true);  // polling: the fake has no input events
    session->lagAt = {400, 321};
    session->lagMs = 120;
    dragAlong({{404, 360}, {484, 374}});
    EXPECT_EQ(core->ticksAfterRelease, 0);
    EXPECT_EQ(*core->readAfterDrag, QPoint(440, 330)) << "read once the window manager carried out the move";
    const int before = core->ticks;
    QElapsedTimer waited;
    waited.start();
    while (core->ticks == before && waited.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GT(core->ticks, before) << "the ticks go on after it";
}

TEST_F(Hub, ATickThatFindsTheButtonUpBeforeTheDragsLoopDoesWaitsForTheNewPlace) {
    // The tick's own sample can see the release before the drag's loop does (the pointer gone
    // on, back over the old place): such a tick would test the old zone after the drag.
    for (const bool up : {false, true}) {
        SCOPED_TRACE(up ? "the sample finds the button up" : "held");
        SetUp();
        showAt300();
        platform->SetTimerInterval(TimerId::Timer1, 1);
        platform->SetTimerEnabled(TimerId::Timer1, true);
        session->sampled = {320, 374, false, !up};
        std::vector<QPoint> path;
        for (int i = 0; i < 30; ++i) path.push_back({344 + 4 * i, 344 + i});  // some 240 ms of drag
        dragAlong(path);
        if (up) EXPECT_EQ(core->ticksInDrag, 0);
        else EXPECT_GT(core->ticksInDrag, 0) << "ticks go on in the drag";
    }
}

TEST_F(Hub, APressThatDoesNotDragReadsThePlaceOnceToo) {
    showAt300();
    session->readings = {{300, 300}, {-15, -15}};
    session->host().press(2, 2, 44, 44);
    ASSERT_TRUE(core->readAfterDrag.has_value());
    EXPECT_EQ(*core->readAfterDrag, QPoint(300, 300));
    // The next event reads anew.
    session->readings = {{302, 318}};
    session->host().press(4, 0, 44, 44);
    EXPECT_EQ(*core->readAfterDrag, QPoint(302, 318));
}

TEST_F(Hub, APlaceAskedAgainAfterTheWindowManagersPlacementIsReadOnceAnswered) {
    // The window manager put the new window 2,18 off (i3's decoration): the session asks for the
    // place once more, and the core hears of the place only once that is answered; the answer
    // moves the window without a notice, and the place is read anyway a moment later.
    session->askPlace({300, 300});
    session->at = {302, 318};
    session->askAgain = 1;
    platform->SetFormVisible(true);
    settle();
    ASSERT_EQ(session->placedAt, std::vector<QPoint>{QPoint(302, 318)});
    EXPECT_TRUE(core->moved.empty()) << "the placement's place is not reported";
    session->at = {300, 300};  // the window manager honoured the request, and said nothing
    QElapsedTimer waited;
    waited.start();
    while (core->moved.empty() && waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(core->moved.size(), 1u);
    EXPECT_EQ(core->moved[0].at, QPoint(300, 300));
    EXPECT_GE(waited.elapsed(), 300) << "read after the window manager's moment to answer";
}

TEST_F(Hub, AShowWhoseExposesNoOneReadIsReadAMomentLater) {
    // A start with the pointer resting on the place: the clock hides at once, and the expose and
    // the window manager's move (fvwm3's 9 px low) come while it is hidden; the show after it
    // brings none. A show whose expose read the place reads nothing more.
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "no expose read the place" : "the expose read it");
        SetUp();
        session->askPlace({300, 300});
        session->silentShows = silent;
        session->askAgain = silent ? 1 : 0;
        platform->SetFormVisible(true);
        settle();
        session->at = {300, 309};  // placed without a notice
        const int readings = session->placeReadings;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 700) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (silent) {
            EXPECT_EQ(session->placedAt, std::vector<QPoint>{QPoint(300, 309)}) << "the placement is undone";
        } else {
            EXPECT_EQ(session->placeReadings, readings) << "read once more with no need";
            ASSERT_EQ(core->moved.size(), 1u);
            EXPECT_EQ(core->moved[0].at, QPoint(300, 300)) << "read at the show";
        }
    }
}

TEST_F(Hub, WhileThePlaceAskedAgainIsUnansweredAPlaceOnTheWayIsNotReported) {
    // After a hide and a show under awesome, the window passed through its frame's corner
    // (439, 329) on the way back to (440, 330), and the core heard of the corner: its zone jumped.
    session->askPlace({440, 330});
    session->at = {423, 22};  // awesome's placement away from the windows there
    session->askAgain = 1;
    platform->SetFormVisible(true);
    settle();
    ASSERT_EQ(session->placedAt.size(), 1u);
    session->askPlace({439, 329});  // a notice of a place on the way
    settle();
    EXPECT_TRUE(core->moved.empty()) << "heard of " << core->moved[0].at.x() << "," << core->moved[0].at.y();
    session->askPlace({440, 330});  // the answer
    settle();
    ASSERT_EQ(core->moved.size(), 1u);
    EXPECT_EQ(core->moved[0].at, QPoint(440, 330));
}

TEST_F(Hub, TheTicksCtrlIsTheOneOfItsPointerSample) {
    struct Case {
        const char* what;
        bool sampledCtrl, nowCtrl;
        int32_t vk;
        int16_t expected;
    } cases[] = {
        {"Ctrl in the sample, up since", true, false, kVK_CONTROL, -32768},
        {"Ctrl up in the sample, down since", false, true, kVK_CONTROL, 0},
        {"another key is never held", true, true, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->sampled = {10, 20, c.sampledCtrl, false};
        session->now = {10, 20, c.nowCtrl, false};
        POINT pt{};
        platform->GetCursorPos(pt);
        EXPECT_EQ(pt.x, 10);
        EXPECT_EQ(platform->GetAsyncKeyState(c.vk), c.expected);
        // A second question has no sample of its own: the session is asked.
        EXPECT_EQ(platform->GetAsyncKeyState(kVK_CONTROL), c.nowCtrl ? -32768 : 0);
    }
}

}  // namespace
}  // namespace tw::qt::test
