// The clock window widget.
#include "platform/qt/clockwindow.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tw::qt {

namespace {

constexpr int kFace = 86;    // Picture1: the face surface in the window's top-left corner
constexpr int kWindow = 88;  // Form1

int16_t buttonNumber(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

int16_t shiftNumber(Qt::KeyboardModifiers m) {
    int16_t s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

}  // namespace

ClockWindow::ClockWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                           Qt::WindowDoesNotAcceptFocus),
      image_(kWindow, kWindow, QImage::Format_RGB32) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowTitle(QStringLiteral("tarnwell"));
    image_.fill(Qt::black);  // until the first tick draws the face
}

void ClockWindow::setFace(const QImage& face) {
    QPainter p(&image_);
    p.drawImage(0, 0, face);
    // The region reaches one column and one row past the face: repeat its edge pixels there
    // so that the disc looks whole.
    p.drawImage(QPoint(kFace, 0), face, QRect(kFace - 1, 0, 1, kFace));
    p.drawImage(QPoint(0, kFace), face, QRect(0, kFace - 1, kFace, 1));
    p.drawImage(QPoint(kFace, kFace), face, QRect(kFace - 1, kFace - 1, 1, 1));
    p.end();
    if (isVisible()) repaint();
}

void ClockWindow::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : e->region()) p.drawImage(r.topLeft(), image_, r);
}

void ClockWindow::faceDown(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // Presses outside Picture1 land on the form, which has no mouse-down handler.
    if (at.x() < 0 || at.y() < 0 || at.x() >= kFace || at.y() >= kFace) return;
    const int16_t button = buttonNumber(e->button());
    if (button != 0 && onFaceDown)
        onFaceDown(button, shiftNumber(e->modifiers()), static_cast<float>(at.x()), static_cast<float>(at.y()));
}

void ClockWindow::mousePressEvent(QMouseEvent* e) { faceDown(e); }

// The second press of a double click is a press like any other.
void ClockWindow::mouseDoubleClickEvent(QMouseEvent* e) { faceDown(e); }

void ClockWindow::mouseMoveEvent(QMouseEvent* /*e*/) {
    if (onPointerEvent) onPointerEvent();
}

void ClockWindow::mouseReleaseEvent(QMouseEvent* /*e*/) {
    if (onPointerEvent) onPointerEvent();
}

void ClockWindow::closeEvent(QCloseEvent* e) {
    if (unloading_) {
        e->accept();
        return;
    }
    e->ignore();  // the core decides what a close means
    if (onClosedBySystem) onClosedBySystem();
}

}  // namespace tw::qt
