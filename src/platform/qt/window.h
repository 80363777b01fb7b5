// Form1 on the screen: a frameless, shaped, always-on-top tool window that takes no focus,
// shows the face image and reports presses on the face and the window manager's close. What a
// session does with it besides (its X11 states, its shape, a layer surface in its stead) is the
// session's (clocksession.h).
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/surface.h"

namespace tw::qt {

// A row span of a window's shape, window pixels.
struct Span {
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
};

// The pixels of the ellipse inscribed in (left, top)-(right, bottom), right and bottom
// excluded, as row spans: a pixel is inside when its centre lies within the ellipse through
// the outer pixels' centres. (1, 1, 88, 88) gives columns and rows 1 to 86.
std::vector<Span> ellipseSpans(int32_t left, int32_t top, int32_t right, int32_t bottom);

class ClockWindow final : public QWidget {
public:
    ClockWindow();

    // The face's rows go to the screen past Qt's painting (on X11, where the window's pixels
    // are laid out as the face's): put(top, rows) sends those rows of image().
    void putRowsDirectly(std::function<void(int top, int rows)> put) { putRows_ = std::move(put); }
    // The window was exposed: where its rows went past Qt, Qt's copy is older than the screen and
    // the window is painted from image() anew.
    void exposed();

    // Puts the finished face (86 x 86) on the screen, the rows that changed of it; it is shown
    // on every later expose as well.
    void showFace(const Surface& face);
    // The face into image() alone: returns the band of whole rows of the window that changed
    // (empty when none did).
    QRect setFace(const Surface& face);
    // The window's pixels as they are to be shown: 88 x 88, RGB32.
    const QImage& image() const { return image_; }

    // A press on the face: Button 1 left, 2 right, 4 middle; Shift 1, Ctrl 2, Alt 4.
    std::function<void(int16_t button, int16_t shift, float x, float y)> onFaceDown;
    // A close that came from outside the program (the window manager's close).
    std::function<void()> onClosedBySystem;
    // Button releases and pointer motion, for the drag's loop.
    std::function<void()> onPointerEvent;

    // An alpha channel, for a compositor that shows X11 windows unshaped: before the window is
    // created. The disc (row spans, window coordinates) then shows, the rest is transparent and
    // presses there are ignored; see-through, the window shows nothing while it stays mapped.
    void useAlpha();
    void setDisc(const std::vector<QRect>& spans);
    void setSeeThrough(bool seeThrough);
    bool seeThrough() const { return seeThrough_; }

    // The window is being unloaded: closes are the program's own from now on.
    void unloading() { unloading_ = true; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void faceDown(QMouseEvent* e);
    void cutRow(QRgb* row, int width, int y) const;

    QImage image_;  // 88 x 88: the face, its edge pixels repeated into the margin
    bool unloading_ = false;
    // The face's rows go to the window past Qt's painting, where they can (on X11 alone).
    std::function<void(int top, int rows)> putRows_;
    bool qtBehind_ = false;    // Qt's copy of the window is older than image_
    std::vector<QRect> disc_;  // with an alpha channel: the rows of the disc; empty: all shows
    bool seeThrough_ = false;  // shows nothing
};

}  // namespace tw::qt
