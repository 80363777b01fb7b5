// Form1 on the screen: a frameless, shaped, always-on-top tool window that takes no focus,
// shows the face image and reports presses on the face and the window manager's close.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace tw::qt {

class ClockWindow final : public QWidget {
public:
    ClockWindow();

    // The finished face (86 x 86): shown at once and on every later expose.
    void setFace(const QImage& face);

    // A press on the face: Button 1 left, 2 right, 4 middle; Shift 1, Ctrl 2, Alt 4.
    std::function<void(int16_t button, int16_t shift, float x, float y)> onFaceDown;
    // A close that came from outside the program (the window manager's close).
    std::function<void()> onClosedBySystem;
    // Button releases and pointer motion, for the drag's loop.
    std::function<void()> onPointerEvent;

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

    QImage image_;  // 88 x 88: the face, its edge pixels repeated into the margin
    bool unloading_ = false;
};

}  // namespace tw::qt
