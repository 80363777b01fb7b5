// The clock window where Qt runs on neither X11 nor a layer surface (another Qt platform): Qt's
// own window calls, its window mask and its view of the pointer and the keyboard. The X11
// sessions build on it (x11/x11session.cpp).
#pragma once

#include <QPointer>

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

}  // namespace tw::qt
