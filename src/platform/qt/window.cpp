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

constexpr int kWindow = 88;  // Form1 until the core sizes it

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

void ClockWindow::fitImage() {
    // Until the core sizes the window, the image keeps the 1x size.
    if (!testAttribute(Qt::WA_Resized) || (image_.width() == width() && image_.height() == height())) return;
    image_ = QImage(width(), height(), image_.format());
    image_.fill(Qt::black);
    disc_.clear();  // the core gives the disc at the new size next
}

QRect ClockWindow::setFace(const Surface& face) {
    // The face goes to the top-left corner, cut to the face's size. The region reaches past a
    // whole face, to all but the window's last column and row (one of each at 1x): the face's edge
    // pixels are repeated there so that the disc looks whole. Rows that come out as they were are
    // left alone.
    fitImage();
    const int window = image_.width(), full = std::min(faceSize_, window);
    const int w = std::min(face.width, full), h = std::min(face.height, full);
    if (w <= 0 || h <= 0) return {};
    const int rows = h == full ? std::max(h, image_.height() - 1) : h, span = std::max(full, window - 1);
    int top = image_.height(), bottom = 0;
    std::vector<QRgb> row(static_cast<size_t>(span));
    const size_t bytes = row.size() * sizeof(QRgb);
    for (int y = 0; y < rows; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::memcpy(row.data(), line, bytes);
        const uint32_t* from = face.pixels.data() + static_cast<size_t>(std::min(y, h - 1)) * face.width;
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | from[x];
        if (w == full)
            for (int x = w; x < span; ++x) row[x] = row[w - 1];
        if (!disc_.empty()) cutRow(row.data(), span, y);
        if (std::memcmp(line, row.data(), bytes) == 0) continue;
        std::memcpy(line, row.data(), bytes);
        top = std::min(top, y);
        bottom = y + 1;
    }
    return top < bottom ? QRect(0, top, window, bottom - top) : QRect();
}

void ClockWindow::useAlpha() {
    setAttribute(Qt::WA_TranslucentBackground);
    image_ = QImage(image_.width(), image_.height(), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::black);
}

void ClockWindow::setDisc(const std::vector<QRect>& spans) {
    if (image_.format() != QImage::Format_ARGB32_Premultiplied) return;
    fitImage();
    const int size = image_.height();
    disc_.assign(static_cast<size_t>(size), QRect());
    for (const QRect& r : spans)
        if (r.top() >= 0 && r.top() < size) disc_[static_cast<size_t>(r.top())] = r;
    for (int y = 0; y < size; ++y) cutRow(reinterpret_cast<QRgb*>(image_.scanLine(y)), image_.width(), y);
    update();
}

// Clears the pixels of row y outside the disc (transparent black, as premultiplied alpha wants).
void ClockWindow::cutRow(QRgb* row, int width, int y) const {
    if (y < 0 || static_cast<size_t>(y) >= disc_.size()) return;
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
    if (at.x() < 0 || at.y() < 0 || at.x() >= faceSize_ || at.y() >= faceSize_) return;
    // Where the window is cut by its alpha channel, the transparent corners take no presses.
    if (!disc_.empty() &&
        (static_cast<size_t>(at.y()) >= disc_.size() || !disc_[static_cast<size_t>(at.y())].contains(at)))
        return;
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
