// The clock as a native Wayland surface where the compositor offers the layer shell (wlroots
// compositors, KDE Plasma): a layer surface of 88 x 88 on the overlay layer, above every window,
// anchored at the output's top-left corner with the place as its margins, its input region the
// disc. The rest of the program (menus, boxes, the dialog, the tray) stays with Qt.
//
// Wayland tells a client where the pointer is only over its own surfaces, and the modifiers only
// to the client with the keyboard, which the clock never takes: Ctrl is not known here. While
// hidden under the pointer the surface stays mapped, shows nothing and keeps taking the pointer
// in the disc, so that it learns when the pointer leaves, and a press there still reaches the
// face (a drag moves the clock, the right button opens its menu).
#pragma once

#include <QImage>
#include <QRect>
#include <QSocketNotifier>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct wl_display;

namespace tw::qt {

class LayerClock {
public:
    // Null when there is no Wayland display or it offers no layer shell.
    static std::unique_ptr<LayerClock> open();
    ~LayerClock();
    LayerClock(const LayerClock&) = delete;
    LayerClock& operator=(const LayerClock&) = delete;

    // The place: the surface's top-left corner on the output.
    void setPlace(int x, int y);
    int x() const { return x_; }
    int y() const { return y_; }
    // The disc that takes the pointer (row spans, surface coordinates).
    void setDisc(const std::vector<QRect>& spans);
    // The face (88 x 88 surface pixels at the buffer scale: 88 * scale() image pixels,
    // premultiplied ARGB), shown unless hidden.
    void setImage(const QImage& image);
    // The buffer scale: the scale of the output the surface is on (1 where the compositor says
    // none), and the change of it.
    int scale() const { return scale_; }
    std::function<void()> onScale;
    // Hidden: nothing shows; under the pointer (keepInput) the disc still takes the pointer, so
    // that its leaving is seen, else the pointer passes through.
    void setHidden(bool hidden, bool keepInput);
    bool hidden() const { return hidden_; }

    // The pointer, where the surface saw it last: over it (output coordinates), its left button,
    // and Ctrl (should a compositor give the surface the keyboard all the same).
    bool over() const { return over_; }
    int pointerX() const { return pointerX_; }
    int pointerY() const { return pointerY_; }
    bool leftDown() const { return leftDown_; }
    bool ctrl() const { return ctrl_; }

    // Any pointer or keyboard event of the surface.
    std::function<void()> onInput;
    // A button pressed on the surface: Button 1 left, 2 right, 4 middle; Ctrl as 2 in shift;
    // surface coordinates.
    std::function<void(int16_t button, int16_t shift, int x, int y)> onPress;

    // The state the protocol objects call back into (layershell.cpp).
    struct Wl;

private:
    LayerClock() = default;
    void commit();
    void dispatch();
    // The outputs' scales changed or the surface went onto another output.
    void rescale();

    std::unique_ptr<Wl> wl_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QImage image_;
    std::vector<QRect> disc_;
    int x_ = 0, y_ = 0;
    bool hidden_ = false, keepInput_ = false;
    bool configured_ = false;
    int scale_ = 1;

    bool over_ = false, leftDown_ = false, ctrl_ = false;
    int pointerX_ = 0, pointerY_ = 0;  // output coordinates
    double dragX_ = 0, dragY_ = 0;     // with the left button held: where the relative motion took it
    // The place the compositor had when it sent the events that arrive now: a new place counts
    // from the answer to a sync sent after its commit.
    int appliedX_ = 0, appliedY_ = 0;
    std::deque<std::pair<int, int>> placesInFlight_;
    friend struct LayerEvents;
};

}  // namespace tw::qt
