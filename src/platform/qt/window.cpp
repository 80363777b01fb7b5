// Form1's window: placement in twips, the visible flag, the elliptic region, the topmost
// placement, the caption drag and the face on the screen.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegion>

#include <cmath>

#include "platform/qt/window.h"
#include "platform/qt/platform.h"

namespace tw::qt {

namespace {

int pixels(double twips) { return static_cast<int>(std::lround(twips / QtPlatform::kTwipsPerPixel)); }

// The pixels of the ellipse inscribed in (left, top)-(right, bottom), right and bottom
// excluded, as row spans: a pixel is inside when its centre lies within the ellipse through
// the outer pixels' centres. (1, 1, 88, 88) gives columns and rows 1 to 86.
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
            spans.push_back({static_cast<int16_t>(first), static_cast<int16_t>(y), static_cast<uint16_t>(last - first + 1),
                             1});
    }
    return spans;
}

}  // namespace

HWND QtPlatform::FormHwnd() { return form_ ? static_cast<HWND>(form_->winId()) : 0; }

// Form1's left and top are those of the window itself, not of a frame a window manager put
// around it (awesome's border): Qt's move() places the frame.
void QtPlatform::SetFormLeft(double twips) {
    if (form_) form_->move(pixels(twips) - (form_->geometry().x() - form_->x()), form_->y());
}

void QtPlatform::SetFormTop(double twips) {
    if (form_) form_->move(form_->x(), pixels(twips) - (form_->geometry().y() - form_->y()));
}

void QtPlatform::SetFormWidth(double twips) {
    if (form_) form_->resize(pixels(twips), form_->height());
}

void QtPlatform::SetFormHeight(double twips) {
    if (form_) form_->resize(form_->width(), pixels(twips));
}

// Where the X server has the window now (the window manager may have had the last word).
double QtPlatform::FormLeft() {
    if (!form_) return 0;
    if (x11_)
        if (const auto at = x11_->rootPosition(static_cast<xcb_window_t>(form_->winId())))
            return at->first * kTwipsPerPixel;
    return form_->x() * kTwipsPerPixel;
}

double QtPlatform::FormTop() {
    if (!form_) return 0;
    if (x11_)
        if (const auto at = x11_->rootPosition(static_cast<xcb_window_t>(form_->winId())))
            return at->second * kTwipsPerPixel;
    return form_->y() * kTwipsPerPixel;
}

void QtPlatform::showForm() {
    if (!form_ || form_->isVisible()) return;
    // The window manager forgets the states when the window is unmapped: write them before
    // every map (Qt adds its own to what it finds there).
    if (x11_)
        x11_->setNetWmStateBeforeMap(static_cast<xcb_window_t>(form_->winId()),
                                     {x11_->netWmStateAbove, x11_->netWmStateSkipTaskbar, x11_->netWmStateSkipPager});
    form_->show();
}

void QtPlatform::SetFormVisible(bool visible) {
    if (!form_) return;
    if (visible)
        showForm();
    else
        form_->hide();
}

bool QtPlatform::FormVisible() { return form_ && form_->isVisible(); }

int32_t QtPlatform::SetWindowPos(HWND hwnd, HWND insertAfter, int32_t /*x*/, int32_t /*y*/, int32_t /*cx*/,
                                 int32_t /*cy*/, uint32_t flags) {
    if (!form_ || hwnd != FormHwnd()) return 0;
    const bool wasVisible = form_->isVisible();
    if ((flags & kSWP_SHOWWINDOW) != 0) showForm();
    if (insertAfter == kHWND_TOPMOST) {
        form_->raise();
        // A mapped window keeps its states; asserting them again costs nothing.
        if (wasVisible && x11_) {
            const auto w = static_cast<xcb_window_t>(form_->winId());
            x11_->addNetWmState(w, x11_->netWmStateAbove, x11_->netWmStateSkipTaskbar);
            x11_->addNetWmState(w, x11_->netWmStateSkipPager, XCB_NONE);
        }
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
    if (x11_ && x11_->setShape(static_cast<xcb_window_t>(form_->winId()), spans)) {
        x11_->flush();
        return 1;
    }
    // No shape extension (or not on X11): Qt's window mask.
    QRegion mask;
    for (const xcb_rectangle_t& r : spans) mask += QRect(r.x, r.y, r.width, r.height);
    form_->setMask(mask);
    return 1;
}

int32_t QtPlatform::ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    if (x11_) {
        x11_->ungrabPointer();
        x11_->flush();
    }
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
    const auto win = static_cast<xcb_window_t>(form_->winId());
    auto realPlace = [&]() -> std::optional<QPoint> {
        if (!x11_) return std::nullopt;
        const auto at = x11_->rootPosition(win);
        return at ? std::optional<QPoint>(QPoint(at->first, at->second)) : std::nullopt;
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
        const QPoint next = QPoint(p.x, p.y) - grip;
        if (next != target) {
            target = next;
            form_->move(target);
            if (x11_) x11_->flush();
        }
        if ((p.mask & XCB_BUTTON_MASK_1) == 0) loop.quit();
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
    const QRect band = form_->setFace(image);
    if (band.isEmpty() || !form_->isVisible()) return;
    if (facePut_) {
        // The rows that changed go to the window as they lie in memory, in one request on Qt's
        // connection, after whatever Qt has drawn there; exposes are Qt's to paint.
        const QImage& shown = form_->image();
        x11_->putRows(static_cast<xcb_window_t>(form_->winId()), facePut_->gc, facePut_->depth,
                      static_cast<int16_t>(band.top()), static_cast<uint16_t>(shown.width()),
                      static_cast<uint16_t>(band.height()), shown.constScanLine(band.top()));
        x11_->flush();
        form_->shownDirectly();
        return;
    }
    form_->repaint(band);
}

void QtPlatform::UnloadForm() {
    if (!form_) return;
    form_->unloading();
    form_->hide();
    // The window may be inside one of its own handlers now: it goes when they are done.
    form_.release()->deleteLater();
}

}  // namespace tw::qt
