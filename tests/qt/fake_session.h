// A session for the hub's tests: the clock window on Qt's offscreen platform, a pointer the test
// scripts, and a server-side place the test reads back as a window manager would have it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/qt/clocksession.h"
#include "platform/qt/window.h"

// Places as the failures print them.
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }

namespace tw::qt {
inline void PrintTo(const Pointer& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << (p.ctrl ? ", Ctrl" : "") << (p.left ? ", left" : "") << ")";
}
}  // namespace tw::qt

namespace tw::qt::test {

class FakeSession final : public ClockSession {
public:
    // ---- what the test sets ----
    Pointer sampled;                 // the tick's pointer samples (pointer(true))
    Pointer now;                     // other pointer queries, when no path is scripted
    std::deque<Pointer> path;        // the drag's queries, one each, before `now` answers again
    std::deque<QPoint> readings;     // the server's answers to the next place readings, before `at`
    std::deque<QPoint> atRelease;    // ... put there when the scripted path lets the button go
    QPoint at;                       // where the server has the window
    int askAgain = 0;                // placements to answer by asking for the place once more
    std::optional<double> ownScale;  // a surface with a scale of its own (the layer surface's)
    bool silentShows = false;        // a show's exposes and moves reach no one (they came while hidden)
    // ---- what the session saw ----
    std::vector<QPoint> placedAt;   // where it was found when it asked again
    std::optional<QPoint> awaited;  // the place asked again, until the window is found there
    std::vector<QPoint> asked;      // every place asked for
    int queries = 0;                // pointer queries that were not the tick's samples
    int placeReadings = 0;
    bool released = false;  // the scripted path has let the button go
    int lagMs = 0;          // ... and for this long after it the server has the window at `lagAt`
    QPoint lagAt;

    const SessionHost& host() const { return host_; }

    void attach(ClockWindow& window, SessionHost host) override {
        window_ = &window;
        host_ = std::move(host);
        window.winId();
    }
    TickInput* tickInput() override { return nullptr; }
    std::optional<double> surfaceScale() const override { return ownScale; }
    QPoint askedPlace() const override { return asked.empty() ? at : asked.back(); }
    void askPlace(QPoint p) override {
        asked.push_back(p);
        at = p;
        if (window_) window_->move(p);  // the place watch sees it as it would a server's notice
    }
    std::optional<QPoint> realPlace() const override { return read(); }
    QPoint place() const override { return read(); }
    Placement placement(QPoint found) override {
        if (askAgain > 0) {
            --askAgain;
            placedAt.push_back(found);
            awaited = askedPlace();
            return Placement::AskedAgain;
        }
        if (awaited && *awaited != found) return Placement::Awaiting;
        awaited.reset();
        return Placement::Settled;
    }
    void answerDue() override { awaited.reset(); }
    void show() override {
        if (!window_) return;
        // Installed after the hub's place watch, the filter sees the window's events first.
        if (silentShows && window_->windowHandle() != nullptr) window_->windowHandle()->installEventFilter(&silence_);
        window_->show();
    }
    void hide() override {
        if (window_) window_->hide();
    }
    bool shows() const override { return window_ && window_->isVisible(); }
    bool mapped() const override { return shows(); }
    void keepAbove(bool) override {}
    void setShape(const std::vector<QRect>&) override {}
    void showFace(const Surface&) override {}
    Pointer pointer(bool sample) override {
        if (sample) return sampled;
        ++queries;
        if (path.empty()) return now;
        const Pointer p = path.front();
        path.pop_front();
        if (!p.left) {
            released = true;
            sinceRelease_.start();
            readings.insert(readings.end(), atRelease.begin(), atRelease.end());
        }
        return p;
    }

private:
    struct Silence final : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            return e->type() == QEvent::Expose || e->type() == QEvent::Move;
        }
    };

    QPoint read() const {
        auto* self = const_cast<FakeSession*>(this);
        ++self->placeReadings;
        if (released && sinceRelease_.isValid() && sinceRelease_.elapsed() < lagMs) return lagAt;
        if (readings.empty()) return at;
        const QPoint p = readings.front();
        self->readings.pop_front();
        return p;
    }

    ClockWindow* window_ = nullptr;
    SessionHost host_;
    QElapsedTimer sinceRelease_;
    Silence silence_;
};

}  // namespace tw::qt::test
