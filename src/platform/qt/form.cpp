// QtPlatform's members for Form1's window: placement in twips, the visible flag, the elliptic
// region, the topmost placement, the caption drag and the face on the screen. What the session
// kind changes in them is the session's (clocksession.h).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>

#include "platform/qt/platform.h"
#include "platform/qt/scale.h"
#include "platform/qt/window.h"
#include "resources/gen/geometry.h"

namespace tw::qt {

namespace {

int pixels(double twips) { return static_cast<int>(std::lround(twips / QtPlatform::kTwipsPerPixel)); }

}  // namespace

HWND QtPlatform::FormHwnd() { return form_ ? static_cast<HWND>(form_->winId()) : 0; }

// Form1's left and top are those of the window itself, not of a frame a window manager put
// around it (awesome's border).
void QtPlatform::SetFormLeft(double twips) {
    if (!form_) return;
    places_.release();
    session_->askPlace({pixels(twips), session_->askedPlace().y()});
}

void QtPlatform::SetFormTop(double twips) {
    if (!form_) return;
    places_.release();
    session_->askPlace({session_->askedPlace().x(), pixels(twips)});
}

// On X11 (and the Xwayland path) window pixels are screen pixels at the desktop's scale; the
// layer surface keeps its 88 x 88 buffer.
double QtPlatform::FormScale() {
    if (const std::optional<double> own = session_->surfaceScale()) return *own;
    return session_->screenPixels() ? screenScale() : 1;
}

void QtPlatform::SetFormWidth(double twips) {
    if (!form_) return;
    form_->resize(pixels(twips), form_->height());
    form_->setFaceSize(artgen::faceGeometry(FormScale()).picture);  // Picture1 at the window's scale
}

void QtPlatform::SetFormHeight(double twips) {
    if (form_) form_->resize(form_->width(), pixels(twips));
}

QPoint QtPlatform::formPlace() {
    return places_.read([this] { return session_->place(); });
}

double QtPlatform::FormLeft() { return form_ ? formPlace().x() * kTwipsPerPixel : 0; }

double QtPlatform::FormTop() { return form_ ? formPlace().y() * kTwipsPerPixel : 0; }

void QtPlatform::SetFormVisible(bool visible) {
    if (!form_) return;
    if (visible) showForm();
    else session_->hide();
}

void QtPlatform::showForm() {
    const bool wasMapped = session_->mapped();
    session_->show();
    // A hide and a show in quick succession (the pointer resting on the place at the start) may
    // bring every expose and move while the window was hidden: where none has read the shown
    // window's real place a moment after it shows, it is read then, in the window manager's
    // placement moment.
    if (wasMapped) return;
    QTimer::singleShot(kPlaceRead, form_.get(), [this, reads = placeReads_] {
        if (reads == placeReads_) reportPlace();  // none was read since the show
    });
}

bool QtPlatform::FormVisible() { return form_ && session_->shows(); }

int32_t QtPlatform::SetWindowPos(HWND hwnd, HWND insertAfter, int32_t /*x*/, int32_t /*y*/, int32_t /*cx*/,
                                 int32_t /*cy*/, uint32_t flags) {
    if (!form_ || hwnd != FormHwnd()) return 0;
    const bool wasMapped = session_->mapped();
    if ((flags & kSWP_SHOWWINDOW) != 0) showForm();
    if (insertAfter == kHWND_TOPMOST) session_->keepAbove(wasMapped);
    session_->flush();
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
    std::vector<QRect> spans;
    for (const Span& r : ellipseSpans(e.left, e.top, e.right, e.bottom))
        spans.emplace_back(r.x, r.y, r.width, r.height);
    session_->setShape(spans);
    return 1;
}

int32_t QtPlatform::ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    session_->releasePointer();
    return 1;
}

int32_t QtPlatform::SendMessageA(HWND hwnd, uint32_t msg, int32_t wParam, const int32_t* /*lParam*/) {
    if (!form_ || hwnd != FormHwnd()) return 0;
    if (msg == kWM_NCLBUTTONDOWN && wParam == kHTCAPTION) moveWithPointer();
    return 0;
}

// The drag (platform.h): the window follows the pointer; the core hears of no place meanwhile,
// so its ticks test the hide zone of the place before the drag; once the button is up the new
// place is read once, and the core reads that.
void QtPlatform::moveWithPointer() {
    const Pointer start = pointer();
    if (!start.left) return;  // released already: nothing to follow
    // Where the window really is, not where Qt last asked for it: a window manager may have
    // placed it elsewhere (i3 and awesome do).
    const QPoint origin = session_->realPlace().value_or(session_->askedPlace());
    const QPoint grip = dragGrip(pressAt_, QPoint(start.x, start.y), origin);
    QPoint target = origin;
    places_.dragStarted();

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
        if (!p.left) return loop.quit();
        const QPoint next = QPoint(p.x, p.y) - grip;
        if (next != target) {
            target = next;
            session_->askPlace(target);
            session_->flush();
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
    // out the last move. The reading that ends the wait is the place after the drag, read once:
    // a window manager's transient place a moment later (i3's (-15, -15)) is not half of it. The
    // button is up: no tick tests the zone of the place before the drag any more, none runs
    // until the core has read the new one (a pointer gone back over the old place would hide
    // the clock and show it again, mapped anew).
    if (timer1_) timer1_->hold(true);
    std::optional<QPoint> dropped;
    if (form_ && target != origin && session_->mapped()) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            dropped = session_->realPlace();
            if (dropped.value_or(target) == target || waited.elapsed() >= 300) break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    if (!dropped && form_) dropped = session_->place();
    places_.dragEnded(dropped.value_or(target));
    if (timer1_) timer1_->hold(false);  // the core reads the place next: deliver() brings the tick
}

void QtPlatform::RefreshPicture1(const Surface& image) {
    if (!form_ || image.width <= 0 || image.height <= 0) return;
    session_->showFace(image);
}

void QtPlatform::UnloadForm() {
    if (!form_) return;
    form_->unloading();
    form_->hide();
    session_->unload();
    // The window may be inside one of its own handlers now: it goes when they are done.
    form_.release()->deleteLater();
}

}  // namespace tw::qt
