// Form1 on the screen: a frameless, shaped, always-on-top tool window that takes no focus,
// shows the face image and reports presses on the face and the window manager's close.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/surface.h"

namespace tw::qt {

class ClockWindow final : public QWidget {
public:
    ClockWindow();

    // The finished face (86 x 86), shown on every later expose: returns the band of whole rows
    // of the window that changed (empty when none did). The caller puts it on the screen.
    QRect setFace(const Surface& face);
    // The window's pixels as they are to be shown: 88 x 88, RGB32.
    const QImage& image() const { return image_; }
    // The caller put pixels of image() on the screen itself, past Qt's painting: Qt's copy of
    // the window is older than the screen, and the next expose is painted from image() anew.
    void shownDirectly() { qtBehind_ = true; }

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
    bool qtBehind_ = false;  // Qt's copy of the window is older than image_
    std::vector<QRect> disc_;  // with an alpha channel: the rows of the disc; empty: all shows
    bool seeThrough_ = false;  // shows nothing
};

}  // namespace tw::qt
