// Form1 on the screen: the clock window widget (the face image, presses on the face, the window
// manager's close).
#include "platform/qt/window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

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

QRect ClockWindow::setFace(const Surface& face) {
    // The face goes to the top-left corner, cut to the face's size. The region reaches one column
    // and one row past the face: its edge pixels are repeated there so that the disc looks whole.
    // Rows that come out as they were are left alone.
    const int w = std::min(face.width, kFace), h = std::min(face.height, kFace);
    const int rows = h == kFace ? kFace + 1 : h;
    int top = kWindow, bottom = 0;
    QRgb row[kFace + 1];
    for (int y = 0; y < rows; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::memcpy(row, line, sizeof row);
        const uint32_t* from = face.pixels.data() + static_cast<size_t>(std::min(y, h - 1)) * face.width;
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | from[x];
        if (w == kFace) row[kFace] = row[kFace - 1];
        if (!disc_.empty()) cutRow(row, kFace + 1, y);
        if (std::memcmp(line, row, sizeof row) == 0) continue;
        std::memcpy(line, row, sizeof row);
        top = std::min(top, y);
        bottom = y + 1;
    }
    return top < bottom ? QRect(0, top, kWindow, bottom - top) : QRect();
}

void ClockWindow::useAlpha() {
    setAttribute(Qt::WA_TranslucentBackground);
    image_ = QImage(kWindow, kWindow, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::black);
}

void ClockWindow::setDisc(const std::vector<QRect>& spans) {
    if (image_.format() != QImage::Format_ARGB32_Premultiplied) return;
    disc_.assign(kWindow, QRect());
    for (const QRect& r : spans)
        if (r.top() >= 0 && r.top() < kWindow) disc_[static_cast<size_t>(r.top())] = r;
    for (int y = 0; y < kWindow; ++y) cutRow(reinterpret_cast<QRgb*>(image_.scanLine(y)), kWindow, y);
    update();
}

// Clears the pixels of row y outside the disc (transparent black, as premultiplied alpha wants).
void ClockWindow::cutRow(QRgb* row, int width, int y) const {
    const QRect& span = disc_[static_cast<size_t>(y)];
    for (int x = 0; x < width; ++x)
        if (span.isEmpty() || x < span.left() || x > span.right()) row[x] = 0;
}

void ClockWindow::setSeeThrough(bool seeThrough) {
    if (seeThrough_ == seeThrough) return;
    seeThrough_ = seeThrough;
    if (isVisible()) repaint();
}

void ClockWindow::showFace(const Surface& face) {
    const QRect band = setFace(face);
    if (band.isEmpty() || !isVisible()) return;
    if (putRows_) {
        // The rows that changed go to the window as they lie in memory, after whatever Qt has
        // drawn there. Qt's copy of the window is older than the screen from now on: the next
        // expose is painted from image_ anew.
        putRows_(band.top(), band.height());
        qtBehind_ = true;
        return;
    }
    repaint(band);
}

void ClockWindow::exposed() {
    // Seen before Qt handles the expose: marked dirty now, the window is painted from image_
    // rather than refreshed from Qt's older copy.
    if (!qtBehind_) return;
    qtBehind_ = false;
    update();
}

void ClockWindow::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (seeThrough_) {
        p.fillRect(e->rect(), Qt::transparent);
        return;
    }
    for (const QRect& r : e->region()) p.drawImage(r.topLeft(), image_, r);
}

void ClockWindow::faceDown(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // Presses outside Picture1 land on the form, which has no mouse-down handler.
    if (at.x() < 0 || at.y() < 0 || at.x() >= kFace || at.y() >= kFace) return;
    // Where the window is cut by its alpha channel, the transparent corners take no presses.
    if (!disc_.empty() && !disc_[static_cast<size_t>(at.y())].contains(at)) return;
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

std::vector<Span> ellipseSpans(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::vector<Span> spans;
    const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    const double rx = (right - left - 1) / 2.0, ry = (bottom - top - 1) / 2.0;
    if (rx <= 0 || ry <= 0) return spans;
    for (int32_t y = top; y < bottom; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        int32_t first = -1, last = -1;
        for (int32_t x = left; x < right; ++x) {
            const double dx = (x + 0.5 - cx) / rx;
            if (dx * dx + dy * dy <= 1.0) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first >= 0)
            spans.push_back(
                {static_cast<int16_t>(first), static_cast<int16_t>(y), static_cast<uint16_t>(last - first + 1), 1});
    }
    return spans;
}

}  // namespace tw::qt
