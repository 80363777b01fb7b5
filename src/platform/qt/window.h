// Form1 on the screen: a frameless, shaped, always-on-top tool window that takes no focus,
// shows the face image and reports presses on the face and the window manager's close.
// window.cpp holds it and QtPlatform's members for Form1's window.
#pragma once

#include <QImage>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/qt/x11/x11.h"
#include "platform/surface.h"

namespace tw::qt {

// The pixels of the ellipse inscribed in (left, top)-(right, bottom), right and bottom
// excluded, as row spans: a pixel is inside when its centre lies within the ellipse through
// the outer pixels' centres. (1, 1, 88, 88) gives columns and rows 1 to 86.
std::vector<xcb_rectangle_t> ellipseSpans(int32_t left, int32_t top, int32_t right, int32_t bottom);

class ClockWindow final : public QWidget {
public:
    ClockWindow();

    // On X11: the window takes no focus offered, and (with directFace) its face goes to the
    // screen directly where the window's pixels are laid out as the face's.
    void useX11(const X11& x11, bool directFace = true);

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
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void faceDown(QMouseEvent* e);
    void cutRow(QRgb* row, int width, int y) const;

    QImage image_;  // 88 x 88: the face, its edge pixels repeated into the margin
    bool unloading_ = false;
    // The face's rows go to the window past Qt's painting, where they can (on X11 alone).
    std::optional<X11::RowPut> rowPut_;
    bool qtBehind_ = false;    // Qt's copy of the window is older than image_
    std::vector<QRect> disc_;  // with an alpha channel: the rows of the disc; empty: all shows
    bool seeThrough_ = false;  // shows nothing
};

}  // namespace tw::qt
