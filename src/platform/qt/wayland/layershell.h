// The clock as a native Wayland surface where the compositor offers the layer shell (wlroots
// compositors, KDE Plasma): a layer surface of 88 x 88 on the overlay layer, above every window,
// anchored at the output's top-left corner with the place as its margins, its input region the
// disc. The rest of the program (menus, boxes, the dialog, the tray) stays with Qt.
//
// Its buffer holds the face at the output's scale, so that the compositor shows it without
// resampling: where the compositor offers fractional scaling and viewports, at the scale it
// prefers for the surface (1.5: a buffer of 132 pixels shown as the 88 surface pixels), else at
// an integer buffer scale.
//
// The place is in the compositor's layout of all outputs, as the place of a window on X11: the
// surface goes on the output that holds the clock's middle (outputFor), with its place there
// as margins, and is made anew on another output when the place moves there or its output goes.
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

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct wl_display;
struct wl_output;

namespace tw::qt {

// The output (by index) for a clock whose top-left corner is `place`, given the outputs'
// rectangles in the layout: the one that holds the clock's middle, else the one nearest to it;
// -1 without outputs.
int outputFor(const std::vector<QRect>& outputs, QPoint place);

// Where the pointer that drags the surface is (output coordinates). While the button is held
// the surface moves with the pointer, and compositors differ in the place they count a motion's
// surface coordinates from: the relative motion of a mouse counts instead. An absolute pointer
// (a tablet, a touch screen, a virtual machine's pointer, kwin's nested seat) has none: its
// motion counts as it comes.
class DragMotion {
public:
    // The button went down with the pointer at `at`.
    void press(QPoint at) {
        x_ = at.x();
        y_ = at.y();
        relative_ = false;
    }
    // Relative motion by (dx, dy): where it took the pointer.
    QPoint relative(double dx, double dy) {
        relative_ = true;
        x_ += dx;
        y_ += dy;
        return {static_cast<int>(std::lround(x_)), static_cast<int>(std::lround(y_))};
    }
    // A motion to `at` (from the surface's coordinates): where the pointer is, unless the
    // relative motion leads this drag.
    std::optional<QPoint> absolute(QPoint at) const {
        if (relative_) return std::nullopt;
        return at;
    }

private:
    double x_ = 0, y_ = 0;
    bool relative_ = false;  // relative motion came during this drag
};

// The scale the face is drawn at on the layer surface (device pixels to the surface pixel).
// With fractional scaling, the compositor's preferred scale for the surface (in 120ths: 0 until
// it tells one) as it stands, from 1 to 3: any other buffer size than that scale's would be
// resampled on the way to the screen (drawn larger, the compositor scales it down). Without it,
// or until told, an integer buffer scale: the one the compositor prefers for the surface (0
// until told), else the largest of the scales of the outputs the surface is on (`outputs`),
// from 1 to 3. Fractional or not, the face draws at the scale from the artwork's geometry.
double layerScale(bool fractional, uint32_t preferred120, int preferredBuffer, int outputs);
// The face's buffer at that scale: round(88 * scale) pixels across (halves away from zero).
int layerBufferSize(double scale);
// The disc that takes the pointer, in surface pixels, from its row spans in the face's device
// pixels at `scale`: each surface row takes the spans of the device row through its middle,
// widened to whole surface pixels.
std::vector<QRect> surfaceDisc(const std::vector<QRect>& spans, double scale);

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
    // The face (88 x 88 surface pixels at the scale: layerBufferSize(scale()) image pixels,
    // premultiplied ARGB), shown unless hidden.
    void setImage(const QImage& image);
    // The scale the face is drawn at (layerScale), and the change of it.
    double scale() const { return scale_; }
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

    // While a menu of the program is open (an X11 window below the overlay layer, which Wayland
    // tells nothing of Escape or of a click elsewhere): a clear surface over the output, with the
    // keyboard, that takes every press outside `holes` (the menus, output coordinates) and
    // Escape, and says so (onDismiss). Asked again, it takes the new holes.
    void shield(const std::vector<QRect>& holes);
    void unshield();
    std::function<void()> onDismiss;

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
    // The layer surface on the output for the place (anew when it is on another one).
    void placeSurface();
    void makeSurface(wl_output* output);
    void commitShield();
    std::vector<QRect> holes_;
    int shieldW_ = 0, shieldH_ = 0;  // the shield's size, from the compositor

    std::unique_ptr<Wl> wl_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QImage image_;
    std::vector<QRect> disc_;
    int x_ = 0, y_ = 0;
    bool hidden_ = false, keepInput_ = false;
    bool configured_ = false;
    double scale_ = 1;

    bool over_ = false, leftDown_ = false, ctrl_ = false;
    int pointerX_ = 0, pointerY_ = 0;  // output coordinates
    DragMotion drag_;                  // with the left button held
    // The place the compositor had when it sent the events that arrive now: a new place counts
    // from the answer to a sync sent after its commit.
    int appliedX_ = 0, appliedY_ = 0;
    std::deque<std::pair<int, int>> placesInFlight_;
    friend struct LayerEvents;
};

}  // namespace tw::qt
