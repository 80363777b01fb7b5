// The layer session: the layer surface in the clock window's stead.
#include "platform/qt/wayland/layersession.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>

#include <cmath>
#include <utility>

#include "platform/qt/wayland/layershell.h"
#include "platform/qt/window.h"

namespace tw::qt {

namespace {

constexpr int kFace = 86;  // Picture1

// While a menu is open: the places of the program's open menus (a sub-menu too), kept as the
// holes of the layer clock's shield.
class MenuHoles final : public QObject {
public:
    explicit MenuHoles(LayerClock& layer) : layer_(layer) {
        qApp->installEventFilter(this);
        update();
    }
    ~MenuHoles() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type t = e->type();
        if ((t == QEvent::Show || t == QEvent::Hide || t == QEvent::Move || t == QEvent::Resize) &&
            qobject_cast<QMenu*>(watched) != nullptr)
            update();
        return false;
    }

private:
    void update() {
        std::vector<QRect> holes;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(w) != nullptr && w->isVisible()) holes.push_back(w->frameGeometry());
        layer_.shield(holes);
    }
    LayerClock& layer_;
};

class LayerSession final : public ClockSession {
public:
    LayerSession(std::unique_ptr<LayerClock> layer, std::unique_ptr<ClockSession> qt)
        : layer_(std::move(layer)), qt_(std::move(qt)) {}

    void attach(ClockWindow& window, SessionHost host) override {
        window_ = &window;
        // The window stays unmapped: its image is the surface's.
        window.useAlpha();
        window.winId();
        layer_->onInput = host.input;  // the tick reads the pointer and Ctrl anew; the drag follows it
        layer_->onPress = [this, press = host.press](int16_t button, int16_t shift, int x, int y) {
            // The handler's menu or drag runs an event loop of its own inside this event's
            // dispatch, which reads the next ones (libwayland lets go of the queue while a
            // listener runs); the drag then starts where the press was.
            const double s = layer_->scale();
            if (pressOnFace(x, y) && press)
                press(button, shift, static_cast<int>(std::lround(x * s)), static_cast<int>(std::lround(y * s)));
        };
        layer_->onScale = host.scaleChanged;
    }
    TickInput* tickInput() override { return qt_->tickInput(); }
    const X11* x11() const override { return qt_->x11(); }
    bool screenPixels() const override { return false; }
    // The surface's scale: the core's pixels are the output's device pixels, the surface's (and
    // the margins', the pointer's) that many times fewer.
    std::optional<double> surfaceScale() const override { return layer_->scale(); }

    QPoint askedPlace() const override { return QPoint(layer_->x(), layer_->y()) * layer_->scale(); }
    void askPlace(QPoint at) override {
        const double s = layer_->scale();
        layer_->setPlace(static_cast<int>(std::lround(at.x() / s)), static_cast<int>(std::lround(at.y() / s)));
    }
    std::optional<QPoint> realPlace() const override { return askedPlace(); }
    QPoint place() const override { return askedPlace(); }

    void show() override { layer_->setHidden(false, false); }
    // Under the pointer the disc still takes the pointer: its leaving is seen.
    void hide() override { layer_->setHidden(true, layer_->over()); }
    bool shows() const override { return !layer_->hidden(); }
    bool mapped() const override { return !layer_->hidden(); }
    void keepAbove(bool /*wasMapped*/) override {}  // the overlay layer is above every window
    // Above the menus too; they are X11 windows, whose pixels are the surface's.
    QRect aboveMenus() const override { return {layer_->x(), layer_->y(), 88, 88}; }
    void setShape(const std::vector<QRect>& spans) override {
        if (window_) window_->setDisc(spans);
        layer_->setDisc(surfaceDisc(spans, layer_->scale()));  // the input region in surface pixels
    }
    void showFace(const Surface& face) override {
        if (window_ && !window_->setFace(face).isEmpty()) layer_->setImage(window_->image());
    }

    Pointer pointer(bool /*sample*/) override {
        const double s = layer_->scale();
        return layerPointer(layer_->over(), QPoint(layer_->pointerX(), layer_->pointerY()) * s, askedPlace(),
                            layer_->ctrl(), layer_->leftDown());
    }
    void releasePointer() override { qt_->releasePointer(); }
    void flush() override { qt_->flush(); }
    void keepOffTaskbar(QWidget& w) override { qt_->keepOffTaskbar(w); }
    void unload() override { layer_->setHidden(true, false); }  // the surface goes with the program
    // Wayland tells the menu (an X11 window) nothing of Escape or of a click elsewhere: the layer
    // clock's shield takes both while it is open, and closes it.
    void menuOpened(QWidget& /*menu*/) override {
        layer_->onDismiss = [] {
            while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        };
        holes_ = std::make_unique<MenuHoles>(*layer_);
    }
    void menuClosed() override {
        holes_.reset();
        layer_->unshield();
    }

private:
    std::unique_ptr<LayerClock> layer_;
    std::unique_ptr<ClockSession> qt_;
    std::unique_ptr<MenuHoles> holes_;
    QPointer<ClockWindow> window_;
};

}  // namespace

Pointer layerPointer(bool over, QPoint pointer, QPoint place, bool ctrl, bool left) {
    const QPoint at = over ? pointer : place - QPoint(1, 1);
    return Pointer{at.x(), at.y(), ctrl, left};
}

bool pressOnFace(int x, int y) { return x >= 0 && y >= 0 && x < kFace && y < kFace; }

std::unique_ptr<ClockSession> openLayerSession(const std::function<std::unique_ptr<ClockSession>()>& qt) {
    std::unique_ptr<LayerClock> layer = LayerClock::open();
    if (!layer) return nullptr;
    return std::make_unique<LayerSession>(std::move(layer), qt());
}

}  // namespace tw::qt
