// Form1 on the screen: the clock window widget (the face image, presses on the face, the window
// manager's close), and QtPlatform's members for Form1's window: placement in twips, the
// visible flag, the elliptic region, the topmost placement, the caption drag and the face on
// the screen.
#include "platform/qt/window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/qt/platform.h"
#include "platform/qt/wayland/layershell.h"
#include "platform/qt/wayland/xwayland.h"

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

void ClockWindow::useX11(const X11& x11, bool directFace) {
    x11.dropTakeFocus(*this);
    if (directFace) rowPut_ = x11.rowPut(*this);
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
    if (rowPut_) {
        // The rows that changed go to the window as they lie in memory, in one request on Qt's
        // connection, after whatever Qt has drawn there. Qt's copy of the window is older than
        // the screen from now on: the next expose is painted from image_ anew.
        rowPut_->put(static_cast<int16_t>(band.top()), static_cast<uint16_t>(image_.width()),
                     static_cast<uint16_t>(band.height()), image_.constScanLine(band.top()));
        qtBehind_ = true;
        return;
    }
    repaint(band);
}

bool ClockWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    // Seen before Qt handles the expose: marked dirty now, the window is painted from image_
    // rather than refreshed from Qt's older copy.
    if (qtBehind_ && eventType == "xcb_generic_event_t" &&
        (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_EXPOSE) {
        qtBehind_ = false;
        update();
    }
    return false;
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

std::vector<xcb_rectangle_t> ellipseSpans(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::vector<xcb_rectangle_t> spans;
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

// ---- QtPlatform: Form1's window ----

namespace {

// The moment after a map in which a window manager places the window.
constexpr int kPlacing = 2000;  // ms

int pixels(double twips) { return static_cast<int>(std::lround(twips / QtPlatform::kTwipsPerPixel)); }

}  // namespace

HWND QtPlatform::FormHwnd() { return form_ ? static_cast<HWND>(form_->winId()) : 0; }

// Form1's left and top are those of the window itself, not of a frame a window manager put
// around it (awesome's border).
void QtPlatform::SetFormLeft(double twips) {
    if (layer_) return layer_->setPlace(pixels(twips), layer_->y());
    if (form_) placeForm({pixels(twips), form_->geometry().y()});
}

void QtPlatform::SetFormTop(double twips) {
    if (layer_) return layer_->setPlace(layer_->x(), pixels(twips));
    if (form_) placeForm({form_->geometry().x(), pixels(twips)});
}

void QtPlatform::placeForm(QPoint at) {
    if (askedAtMap_) askedAtMap_ = at;  // the window manager's placement must not undo this
    // Qt's move() places the frame: the frame's part of the window's place comes off.
    form_->move(at - (form_->geometry().topLeft() - form_->pos()));
}

void QtPlatform::SetFormWidth(double twips) {
    if (form_) form_->resize(pixels(twips), form_->height());
}

void QtPlatform::SetFormHeight(double twips) {
    if (form_) form_->resize(form_->width(), pixels(twips));
}

// Where the X server has the window now (the window manager may have had the last word). A
// hidden window is where it asks to be shown: the window manager left it wherever it let go of
// it (awesome at its frame's corner).
double QtPlatform::FormLeft() {
    if (layer_) return layer_->x() * kTwipsPerPixel;
    if (!form_) return 0;
    if (x11_ && form_->isVisible())
        if (const auto at = x11_->rootPosition(*form_)) return at->x() * kTwipsPerPixel;
    return form_->geometry().x() * kTwipsPerPixel;
}

double QtPlatform::FormTop() {
    if (layer_) return layer_->y() * kTwipsPerPixel;
    if (!form_) return 0;
    if (x11_ && form_->isVisible())
        if (const auto at = x11_->rootPosition(*form_)) return at->y() * kTwipsPerPixel;
    return form_->geometry().y() * kTwipsPerPixel;
}

void QtPlatform::showForm() {
    if (layer_) return layer_->setHidden(false, false);
    if (form_) form_->setSeeThrough(false);
    if (!form_ || form_->isVisible()) return;
    // The window manager forgets the states when the window is unmapped: write them before
    // every map (Qt adds its own to what it finds there).
    if (x11_) x11_->setStatesBeforeMap(*form_, X11::kAbove | X11::kSkipTaskbar | X11::kSkipPager | X11::kSticky);
    if (x11_ && !xwayland_) {
        // A window manager places a window when it maps it, in that moment and not later: a
        // move in the moment after the map is its placement (see reportPlace).
        askedAtMap_ = form_->geometry().topLeft();
        QTimer::singleShot(kPlacing, form_.get(), [this, map = ++maps_] {
            if (map == maps_) askedAtMap_.reset();
        });
    }
    form_->show();
}

void QtPlatform::SetFormVisible(bool visible) {
    if (!form_) return;
    if (layer_ && !visible) return layer_->setHidden(true, layer_->over());  // under the pointer: see its leaving
    if (visible) showForm();
    else if (!hideSeeThrough()) form_->hide();
}

bool QtPlatform::FormVisible() {
    if (layer_) return !layer_->hidden();
    return form_ && form_->isVisible() && !form_->seeThrough();
}

int32_t QtPlatform::SetWindowPos(HWND hwnd, HWND insertAfter, int32_t /*x*/, int32_t /*y*/, int32_t /*cx*/,
                                 int32_t /*cy*/, uint32_t flags) {
    if (!form_ || hwnd != FormHwnd()) return 0;
    if (layer_) {  // the overlay layer is above every window
        if ((flags & kSWP_SHOWWINDOW) != 0) showForm();
        return 1;
    }
    const bool wasVisible = form_->isVisible();
    if ((flags & kSWP_SHOWWINDOW) != 0) showForm();
    if (insertAfter == kHWND_TOPMOST) {
        form_->raise();
        // A mapped window keeps its states; asserting them again costs nothing.
        if (wasVisible && x11_)
            x11_->addStates(*form_, X11::kAbove | X11::kSkipTaskbar | X11::kSkipPager | X11::kSticky);
    }
    if (x11_) x11_->flush();
    return 1;
}

HRGN QtPlatform::CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const HRGN h = nextRegion_++;
    regions_[h] = {left, top, right, bottom};
    return h;
}

int32_t QtPlatform::SetWindowRgn(HWND hwnd, HRGN region, int32_t /*redraw*/) {
    const auto it = regions_.find(region);
    if (!form_ || hwnd != FormHwnd() || it == regions_.end()) return 0;
    const Ellipse e = it->second;
    regions_.erase(it);  // the window owns it from now on
    const std::vector<xcb_rectangle_t> spans = ellipseSpans(e.left, e.top, e.right, e.bottom);
    if (xwayland_ || layer_) {  // the compositor shows the window unshaped: its alpha channel cuts it
        std::vector<QRect> rows;
        for (const xcb_rectangle_t& r : spans) rows.emplace_back(r.x, r.y, r.width, r.height);
        form_->setDisc(rows);
        if (layer_) layer_->setDisc(rows);
        return 1;
    }
    if (x11_ && x11_->setShape(*form_, spans)) return 1;
    // No shape extension (or not on X11): Qt's window mask.
    QRegion mask;
    for (const xcb_rectangle_t& r : spans) mask += QRect(r.x, r.y, r.width, r.height);
    form_->setMask(mask);
    return 1;
}

int32_t QtPlatform::ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    if (x11_) x11_->ungrabPointer();
    return 1;
}

int32_t QtPlatform::SendMessageA(HWND hwnd, uint32_t msg, int32_t wParam, const int32_t* /*lParam*/) {
    if (!form_ || hwnd != FormHwnd()) return 0;
    if (msg == kWM_NCLBUTTONDOWN && wParam == kHTCAPTION) moveWithPointer();
    return 0;
}

void QtPlatform::moveWithPointer() {
    const Pointer start = pointer();
    if ((start.mask & XCB_BUTTON_MASK_1) == 0) return;  // released already: nothing to follow
    auto realPlace = [&]() -> std::optional<QPoint> {
        if (layer_) return QPoint(layer_->x(), layer_->y());
        if (!x11_) return std::nullopt;
        return x11_->rootPosition(*form_);
    };
    // Where the window really is, not where Qt last asked for it: a window manager may have
    // placed it elsewhere (i3 and awesome do).
    const QPoint origin = realPlace().value_or(form_->geometry().topLeft());
    // The point of the face that was pressed stays under the pointer, as with a caption drag,
    // however far the pointer went before this loop began.
    const QPoint grip = pressAt_ ? *pressAt_ : QPoint(start.x, start.y) - origin;
    QPoint target = origin;

    // The window follows the pointer on every motion event the window still gets, and on a
    // short poll besides: once the capture is released the events may go elsewhere, and the
    // window may even be hidden by a tick meanwhile.
    QEventLoop loop;
    auto follow = [&] {
        if (!form_) {
            loop.quit();
            return;
        }
        const Pointer p = pointer();
        // Where the pointer went after the release is no part of the drag.
        if ((p.mask & XCB_BUTTON_MASK_1) == 0) return loop.quit();
        const QPoint next = QPoint(p.x, p.y) - grip;
        if (next != target) {
            target = next;
            if (layer_) layer_->setPlace(target.x(), target.y());
            else placeForm(target);
            if (x11_) x11_->flush();
        }
    };
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, follow);
    poll.start(8);
    form_->onPointerEvent = follow;
    loop.exec();
    poll.stop();
    if (form_) form_->onPointerEvent = nullptr;

    // The caller reads the position back at once: give the window manager a moment to carry
    // out the last move.
    if (!form_ || target == origin || !x11_ || !form_->isVisible()) return;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300) {
        if (realPlace().value_or(target) == target) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void QtPlatform::RefreshPicture1(const Surface& image) {
    if (!form_ || image.width <= 0 || image.height <= 0) return;
    if (layer_) {
        if (!form_->setFace(image).isEmpty()) layer_->setImage(form_->image());
        return;
    }
    form_->showFace(image);
}

void QtPlatform::UnloadForm() {
    if (!form_) return;
    form_->unloading();
    form_->hide();
    if (layer_) layer_->setHidden(true, false);  // the surface goes with the program
    // The window may be inside one of its own handlers now: it goes when they are done.
    form_.release()->deleteLater();
}

}  // namespace tw::qt
