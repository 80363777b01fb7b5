// The clock window on Qt's own calls.
#include "platform/qt/plainsession.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRegion>

#include <utility>

namespace tw::qt {

// Drives the clock's window through Qt's calls; once the window is destroyed, the guarded pointer
// is null and the calls on it do nothing. attach comes first: it stores window and host before
// prepare and created run, so that overrides can use both. Places here are the window's own
// corner, not its frame's.
void PlainSession::attach(ClockWindow& window, SessionHost host) {
    window_ = &window;
    host_ = std::move(host);
    prepare();
    window.winId();  // the native window exists from here on, unmapped
    created();
}

QPoint PlainSession::askedPlace() const { return window_ ? window_->geometry().topLeft() : QPoint(); }

void PlainSession::askPlace(QPoint at) {
    if (!window_) return;
    // With the window at 101,101 in a frame at 100,100, asking for 300,200 moves the frame to
    // 299,199.
    window_->move(frameMoveFor(at, window_->geometry().topLeft(), window_->pos()));
}

void PlainSession::show() {
    if (!window_) return;
    // A mapped window may still be see-through, which shows() counts as hidden.
    window_->setSeeThrough(false);
    if (!window_->isVisible()) window_->show();
}

void PlainSession::hide() {
    if (window_) window_->hide();
}

bool PlainSession::shows() const { return window_ && window_->isVisible() && !window_->seeThrough(); }

bool PlainSession::mapped() const { return window_ && window_->isVisible(); }

void PlainSession::keepAbove(bool /*wasMapped*/) {
    if (window_) window_->raise();
}

void PlainSession::setShape(const std::vector<QRect>& spans) {
    if (!window_) return;
    QRegion mask;
    for (const QRect& r : spans) mask += r;
    window_->setMask(mask);
}

void PlainSession::showFace(const Surface& face) {
    if (window_) window_->showFace(face);
}

Pointer PlainSession::pointer(bool /*sample*/) { return qtPointer(); }

Pointer qtPointer() {
    const QPoint at = QCursor::pos();
    // The modifiers are asked for as they are now; the buttons are as of the last event Qt
    // received.
    return Pointer{at.x(), at.y(), (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0,
                   (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0};
}

}  // namespace tw::qt
