// Where Form1 stands: the monitors as Qt sees them (each screen's geometry and the part that
// panels leave free), the window's real place reported to the core after a show and after a
// move that was not the drag's (the window manager's placement, its pulls onto the screen),
// the place asked once more when a window manager's placement moved a newly shown window, and
// the word to the core when screens come, go or change (RandR, work areas).
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <utility>

#include "platform/qt/platform.h"

#include <cmath>
#include "platform/qt/screens.h"
#include "platform/qt/window.h"

namespace tw::qt {

namespace {

// How long a window manager may take to answer the move after its placement.
constexpr int kMoveAnswer = 500;  // ms

ScreenRect screenRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Watches the window's shows and moves and the screens, and hands each kind on once the
// events of the moment are handled (one report for a burst).
class PlaceWatch final : public QObject {
public:
    // `window`: the native window, whose exposes tell that it is on the screen, and whose
    // moves come from the X server's configure notices.
    PlaceWatch(QWindow* window, std::function<void()> onPlace, std::function<void()> onScreens)
        : QObject(window), onPlace_(std::move(onPlace)), onScreens_(std::move(onScreens)) {
        place_.setSingleShot(true);
        place_.setInterval(0);
        QObject::connect(&place_, &QTimer::timeout, this, [this] { onPlace_(); });
        screens_.setSingleShot(true);
        screens_.setInterval(0);
        QObject::connect(&screens_, &QTimer::timeout, this, [this] { onScreens_(); });
        window->installEventFilter(this);
        for (QScreen* s : QGuiApplication::screens()) watch(s);
        QObject::connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
            watch(s);
            screens_.start();
        });
        QObject::connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen*) { screens_.start(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Move || e->type() == QEvent::Expose) place_.start();
        return QObject::eventFilter(watched, e);
    }

private:
    void watch(QScreen* s) {
        QObject::connect(s, &QScreen::geometryChanged, this, [this] { screens_.start(); });
        QObject::connect(s, &QScreen::availableGeometryChanged, this, [this] { screens_.start(); });
    }

    std::function<void()> onPlace_, onScreens_;
    QTimer place_, screens_;
};

}  // namespace

std::vector<Monitor> monitorsOf(const std::vector<std::pair<QRect, QRect>>& screens) {
    std::vector<Monitor> monitors;
    for (const auto& [area, available] : screens) {
        if (area.isEmpty()) continue;  // the stand-in Qt keeps while no screen is connected
        monitors.push_back({screenRect(area), screenRect(available)});
    }
    return monitors;
}

std::vector<Monitor> QtPlatform::Monitors() {
    // Qt's screens are the X screen's; a surface with a scale of its own counts in its device pixels.
    const double scale = session_->surfaceScale().value_or(1);
    auto scaled = [scale](QRect r) {
        if (scale == 1) return r;
        return QRect(
            QPoint(static_cast<int>(std::lround(r.left() * scale)), static_cast<int>(std::lround(r.top() * scale))),
            QSize(static_cast<int>(std::lround(r.width() * scale)), static_cast<int>(std::lround(r.height() * scale))));
    };
    std::vector<std::pair<QRect, QRect>> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens.emplace_back(scaled(s->geometry()), scaled(s->availableGeometry()));
    return monitorsOf(screens);
}

void QtPlatform::watchPlace() {
    if (!form_ || form_->windowHandle() == nullptr) return;
    new PlaceWatch(
        form_->windowHandle(), [this] { reportPlace(); },
        [this] { deliver([](FormEvents& e) { e.Screens_Changed(); }); });
}

void QtPlatform::reportPlace() {
    // Until the window is on the screen the server has it where it was before the show.
    if (!form_ || !form_->isVisible() || !form_->windowHandle()->isExposed()) return;
    ++placeReads_;
    const QPoint at = session_->place();
    // The window manager's placement moved a newly shown window (during a drag too): the session
    // asked for its place once more. Where the window then is, is its real place; should no
    // notice of it come, it is read anyway. Until then a place on the way is not reported.
    switch (session_->placement(at)) {
        case ClockSession::Placement::AskedAgain:
            QTimer::singleShot(kMoveAnswer, form_.get(), [this] {
                session_->answerDue();
                reportPlace();
            });
            return;
        case ClockSession::Placement::Awaiting: return;
        case ClockSession::Placement::Settled: break;
    }
    // The drag's moves are the user's: the core reads the place when the drag has ended.
    if (!places_.found(at)) return;
    deliver([&](FormEvents& e) { e.Form_Moved(at.x(), at.y()); });
}

}  // namespace tw::qt
