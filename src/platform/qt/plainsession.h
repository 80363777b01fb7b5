// The clock window where Qt runs on neither X11 nor a layer surface (another Qt platform): Qt's
// own window calls, its window mask and its view of the pointer and the keyboard. The X11
// sessions build on it (x11/x11session.cpp).
#pragma once

#include <QPoint>
#include <QPointer>

#include <optional>

#include "platform/qt/clocksession.h"
#include "platform/qt/window.h"

namespace tw::qt {

class PlainSession : public ClockSession {
public:
    void attach(ClockWindow& window, SessionHost host) override;
    TickInput* tickInput() override { return nullptr; }

    QPoint askedPlace() const override;
    void askPlace(QPoint at) override;
    std::optional<QPoint> realPlace() const override { return std::nullopt; }
    QPoint place() const override { return askedPlace(); }

    void show() override;
    void hide() override;
    bool shows() const override;
    bool mapped() const override;
    void keepAbove(bool wasMapped) override;
    void setShape(const std::vector<QRect>& spans) override;
    void showFace(const Surface& face) override;
    Pointer pointer(bool sample) override;

protected:
    // Before the window is created natively, and once it is.
    virtual void prepare() {}
    virtual void created() {}

    ClockWindow* window() const { return window_.data(); }
    const SessionHost& host() const { return host_; }

private:
    QPointer<ClockWindow> window_;
    SessionHost host_;
};

// Qt's view of the pointer: where it is, Ctrl and the left button.
Pointer qtPointer();

// Where Qt's move() is to put the frame so that the window itself stands at `at`: Qt places
// the frame, and a window manager's frame (awesome's border) puts the window `window - frame`
// into it.
inline QPoint frameMoveFor(QPoint at, QPoint window, QPoint frame) { return at - (window - frame); }

// The place Form1's Left and Top read: where a shown window really is (`server`, when the server
// can be asked), else where it asks to be shown: a window manager leaves a hidden window wherever
// it let go of it (awesome at its frame's corner).
inline QPoint formPlaceOf(bool shown, const std::optional<QPoint>& server, QPoint asked) {
    return shown && server ? *server : asked;
}

}  // namespace tw::qt
