// The X11 sessions: the clock window's states, shape, real place and face rows on Qt's X
// connection, the tick's pointer query on a connection of its own, and under Xwayland the
// see-through hiding and the pointer corrections.
#include "platform/qt/x11/x11session.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/qt/plainsession.h"
#include "platform/qt/wayland/xwayland.h"
#include "platform/qt/x11/crossings.h"
#include "platform/qt/x11/keepabove.h"
#include "platform/qt/x11/placement.h"
#include "platform/qt/x11/pointer.h"
#include "platform/qt/x11/x11.h"

namespace tw::qt {

namespace {

// The moment after a map in which a window manager places the window.
constexpr int kPlacing = 2000;  // ms

constexpr unsigned kClockStates = X11::kAbove | X11::kSkipTaskbar | X11::kSkipPager | X11::kSticky;

// The clock window's exposes: where its rows go past Qt, it is painted anew from its image.
class Exposes final : public QAbstractNativeEventFilter {
public:
    Exposes(ClockWindow& window) : window_(&window), id_(static_cast<xcb_window_t>(window.winId())) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Exposes() override {
        if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    Exposes(const Exposes&) = delete;
    Exposes& operator=(const Exposes&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
        if (eventType != "xcb_generic_event_t" || message == nullptr || !window_) return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) == XCB_EXPOSE && reinterpret_cast<const xcb_expose_event_t*>(e)->window == id_)
            window_->exposed();
        return false;  // Qt handles it as before
    }

private:
    QPointer<ClockWindow> window_;
    xcb_window_t id_;
};

class X11Session : public PlainSession {
public:
    X11Session(X11 x11, std::unique_ptr<PointerQuery> query) : x11_(x11), query_(std::move(query)) {}

    TickInput* tickInput() override { return query_.get(); }
    const X11* x11() const override { return &x11_; }

    void askPlace(QPoint at) override {
        placement_.asked(at);
        PlainSession::askPlace(at);
    }
    std::optional<QPoint> realPlace() const override { return window() ? x11_.rootPosition(*window()) : std::nullopt; }
    // Where the X server has the window now (the window manager may have had the last word);
    // a hidden window, where it asks to be shown (formPlaceOf).
    QPoint place() const override {
        const bool shown = window() && window()->isVisible();
        return formPlaceOf(shown, shown ? x11_.rootPosition(*window()) : std::nullopt, askedPlace());
    }
    Placement placement(QPoint at) override {
        if (bypassWhereUnkept()) return Placement::AskedAgain;
        if (const std::optional<QPoint> again = placement_.found(at)) {
            if (window()) x11_.moveWindow(*window(), *again);
            return Placement::AskedAgain;
        }
        return placement_.awaiting(at) ? Placement::Awaiting : Placement::Settled;
    }
    void answerDue() override { placement_.answerDue(); }

    void show() override {
        if (!window()) return;
        window()->setSeeThrough(false);
        if (window()->isVisible()) return;
        // The window manager forgets the states when the window is unmapped: write them before
        // every map (Qt adds its own to what it finds there).
        x11_.setStatesBeforeMap(*window(), kClockStates);
        placeAtMap();
        window()->show();
    }
    void keepAbove(bool wasMapped) override {
        PlainSession::keepAbove(wasMapped);
        // A mapped window keeps its states; asserting them again costs nothing.
        if (wasMapped && window()) x11_.addStates(*window(), kClockStates);
    }
    void setShape(const std::vector<QRect>& spans) override {
        if (!window()) return;
        std::vector<xcb_rectangle_t> rects;
        for (const QRect& r : spans)
            rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()),
                             static_cast<uint16_t>(r.height())});
        if (x11_.setShape(*window(), rects)) return;
        PlainSession::setShape(spans);  // no shape extension: Qt's window mask
    }

    Pointer pointer(bool sample) override {
        if (query_)
            if (const auto p = sample ? query_->sample() : query_->query()) return *p;
        return qtPointer();
    }
    void releasePointer() override { x11_.ungrabPointer(); }
    void flush() override { x11_.flush(); }
    void keepOffTaskbar(QWidget& w) override { x11_.setStatesBeforeMap(w, X11::kSkipTaskbar | X11::kSkipPager); }
    void keepWindowAbove(QWidget& w, bool keep) override {
        const auto id = static_cast<xcb_window_t>(w.winId());
        boxes_.erase(std::remove(boxes_.begin(), boxes_.end(), id), boxes_.end());
        if (keep) boxes_.push_back(id);
        if (!keepAbove_) return;
        if (keep) keepAbove_->keep(id);
        else keepAbove_->forget(id);
    }

protected:
    void created() override {
        x11_.dropTakeFocus(*window());
        // The face's rows go to the window as they lie in memory, in one request on Qt's
        // connection, where the window's visual takes them so.
        if (const std::optional<X11::RowPut> put = x11_.rowPut(*window())) {
            ClockWindow* w = window();
            w->putRowsDirectly([put = *put, w](int top, int rows) {
                put.put(static_cast<int16_t>(top), static_cast<uint16_t>(w->image().width()),
                        static_cast<uint16_t>(rows), w->image().constScanLine(top));
            });
            exposes_ = std::make_unique<Exposes>(*w);
        }
    }
    // A window manager places a window when it maps it: a move in the moment after the map is its
    // placement (placement()).
    virtual void placeAtMap() {
        const unsigned map = placement_.mapped(window()->geometry().topLeft());
        QTimer::singleShot(kPlacing, window(), [this, map] { placement_.over(map); });
    }

    X11 x11_;
    std::unique_ptr<PointerQuery> query_;

private:
    // Once the window manager has taken the shown window: where it framed it with a title bar or
    // does not keep it above (keepabove.h), the window leaves it for good and is shown again at
    // its place on its own, kept above by the program. True when that happened.
    bool bypassWhereUnkept() {
        if (wmChecked_ || !window()) return false;
        const auto w = static_cast<xcb_window_t>(window()->winId());
        const std::optional<bool> kept = keepsAboveUndecorated(x11_.connection(), w);
        if (!kept) return false;  // not managed yet, or no window manager
        wmChecked_ = true;
        if (*kept) return false;
        keepAbove_ = KeepAbove::open();
        if (!keepAbove_) return false;
        const QPoint at = placement_.lastAsked().value_or(askedPlace());
        window()->hide();
        // The window manager gives the window back to the root once it sees it withdrawn.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1000 && x11_.parent(w) != x11_.root())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        x11_.setOverrideRedirect(*window());
        window()->show();
        x11_.moveWindow(*window(), at);
        keepAbove_->keep(w);
        for (const xcb_window_t box : boxes_) keepAbove_->keep(box);  // the boxes open already, above it
        return true;
    }

    MapPlacement placement_;
    std::unique_ptr<Exposes> exposes_;
    bool wmChecked_ = false;
    std::unique_ptr<KeepAbove> keepAbove_;  // where the window manager does not keep it above
    std::vector<xcb_window_t> boxes_;       // the open boxes that stay above all windows
};

// Under Xwayland (wayland/xwayland.h): the compositor shows the window unshaped and places it
// itself; the window hides see-through under the pointer, and the pointer is corrected where
// Xwayland has not seen it.
class XwaylandSession final : public X11Session {
public:
    using X11Session::X11Session;

    // The ticks poll while the pointer is in the hide zone: where Xwayland's place is stale, the
    // pointer they see is the corrected one, away from the zone.
    TickInput* tickInput() override { return query_ ? &input_ : nullptr; }

    void hide() override {
        // Unmapped under the pointer, the window would leave Xwayland's pointer in the hide zone.
        if (window() && window()->isVisible() && xwayland::hideFor(over()) == xwayland::Hide::SeeThrough)
            return window()->setSeeThrough(true);
        X11Session::hide();
    }
    void setShape(const std::vector<QRect>& spans) override {
        if (window()) window()->setDisc(spans);  // its alpha channel cuts it
    }
    Pointer pointer(bool sample) override {
        if (query_ && window())
            if (const auto p = sample ? query_->sample() : query_->query())
                return xwayland::corrected(*p, over(), xwayland::staleArea(formRect(), host().zone()));
        return X11Session::pointer(sample);
    }
    // Xwayland gets keys only while the compositor has the keyboard on one of its windows, and
    // hears nothing of a click on a Wayland window or the desktop: with the menu open, the
    // clock's window takes the keyboard (the menu's grab then has Escape), and a clear shield over
    // the screen, below the menu, takes the clicks elsewhere, which close the menu
    // (xwayland::MenuShield). Once the menu is closed, the window is mapped anew, and the
    // compositor gives the keyboard back to the window that had it. Where the window manager is
    // bypassed (weston's gives a bypassing window no keyboard), the shield alone.
    void menuOpening() override {
        if (!window() || window()->screen() == nullptr) return;
        shield_ = std::make_unique<xwayland::MenuShield>(window()->screen()->virtualGeometry());  // every output
    }
    void menuOpened(QWidget& /*menu*/) override {
        if (!window() || bypass_) return;
        x11_.setAcceptsFocus(*window(), true);
        x11_.activate(*window());
        focused_ = true;
    }
    void menuClosed() override {
        shield_.reset();
        if (!focused_ || !window()) return;
        focused_ = false;
        x11_.setAcceptsFocus(*window(), false);
        const bool seeThrough = window()->seeThrough();
        window()->hide();
        if (crossings_) crossings_->unmapped();
        X11Session::show();
        keepAbove(true);  // the compositor raised the window it gave the focus to
        window()->setSeeThrough(seeThrough);
    }
    void afterTick() override {
        if (!window() || !xwayland::unmapAfterTick(window()->seeThrough(), over())) return;
        window()->hide();
        window()->setSeeThrough(false);
        if (crossings_) crossings_->unmapped();
    }

protected:
    void prepare() override {
        window()->useAlpha();  // round without the X11 shape
        // Set before the window is created: the window manager never takes it.
        bypass_ = xwayland::bypassesManager(x11_.managerName());
        if (bypass_) window()->setWindowFlag(Qt::X11BypassWindowManagerHint);
    }
    void created() override {
        // The window has an alpha channel: Qt paints it, the rows do not go directly.
        x11_.dropTakeFocus(*window());
        crossings_ = std::make_unique<Crossings>(static_cast<xcb_window_t>(window()->winId()),
                                                 [this] { return query_ ? query_->inputOpcode() : uint8_t{0}; });
    }
    void placeAtMap() override {}  // the compositor places it

private:
    bool over() const { return crossings_ && crossings_->over(); }
    // Where the X server has the window, in root coordinates: asked only while the pointer is
    // away from the window, when ticks are few.
    QRect formRect() const {
        QRect r = window()->geometry();
        if (!over())
            if (const auto at = x11_.rootPosition(*window())) r.moveTo(*at);
        return r;
    }

    std::unique_ptr<Crossings> crossings_;
    bool focused_ = false;
    bool bypass_ = false;
    std::unique_ptr<xwayland::MenuShield> shield_;  // while a menu is open

    class CorrectedInput final : public TickInput {
    public:
        explicit CorrectedInput(XwaylandSession& s) : s_(s) {}
        bool watch(std::function<void()> onInput) override { return s_.query_->watch(std::move(onInput)); }
        void unwatch() override { s_.query_->unwatch(); }
        void touched() override { s_.query_->touched(); }
        uint8_t inputOpcode() const override { return s_.query_->inputOpcode(); }
        std::optional<POINT> pointerAt() override {
            const Pointer p = s_.pointer(true);
            return POINT{p.x, p.y};
        }

    private:
        XwaylandSession& s_;
    };
    CorrectedInput input_{*this};
};

}  // namespace

std::unique_ptr<ClockSession> openX11Session(std::unique_ptr<PointerQuery>& pointerQuery, bool xwayland) {
    std::optional<X11> x11 = X11::fromQt();
    if (!x11) return nullptr;
    if (xwayland) return std::make_unique<XwaylandSession>(*x11, std::move(pointerQuery));
    return std::make_unique<X11Session>(*x11, std::move(pointerQuery));
}

}  // namespace tw::qt
