// The hub's own decisions about the pointer and the drag, as plain state (tests/qt holds them).
#pragma once

#include <QPoint>

#include <functional>
#include <optional>

namespace tw::qt {

// The tick asks for Ctrl right after the pointer (GetCursorPos, then GetAsyncKeyState): the same
// sample answers both. Any other key, or a second question, is asked anew.
class CtrlPairing {
public:
    // The tick's pointer sample found Ctrl so.
    void sampled(bool ctrl) { pending_ = ctrl; }
    // Whether the key is held: only Ctrl is known; ask() asks the session anew.
    bool held(bool isCtrl, const std::function<bool()>& ask) {
        const std::optional<bool> pending = pending_;
        pending_.reset();
        if (!isCtrl) return false;
        return pending ? *pending : ask();
    }

private:
    std::optional<bool> pending_;
};

// The point of the face that was pressed stays under the pointer, as with a caption drag,
// however far the pointer went before the drag began: the press on the face where it is known,
// else where the pointer is now on the window at `origin`.
inline QPoint dragGrip(const std::optional<QPoint>& pressAt, QPoint pointer, QPoint origin) {
    return pressAt ? *pressAt : pointer - origin;
}

// The place reports to the core (Form_Moved) and the drag contract (platform.h): the window's
// real place is reported after a show and after any move that is not the drag's; during the
// drag nothing is, and the core reads the new place once the drag has ended. What the core
// reads while it handles one event is of one reading, both coordinates together: a window
// manager's transient place between the two readings (i3's (-15, -15) at a map) is not half of it.
class PlaceReports {
public:
    void dragStarted() { dragging_ = true; }
    // The drag ended with the window at `dropped`: the core reads that place and knows it.
    void dragEnded(QPoint dropped) {
        dragging_ = false;
        reported_ = held_ = dropped;
    }
    bool dragging() const { return dragging_; }
    // The place the core reads now: the reading it took first in this event (or the drop);
    // read() gives the session's answer when there is none yet, and keeps it.
    QPoint read(const std::function<QPoint()>& read) {
        if (!held_) held_ = read();
        return *held_;
    }
    const std::optional<QPoint>& held() const { return held_; }
    // The core is done with the event (or something moved the window since): the next reading
    // asks anew.
    void release() { held_.reset(); }

    // The window was found at `at`: true when the core is to hear of it.
    bool found(QPoint at) {
        if (dragging_ || reported_ == at) return false;
        reported_ = at;
        held_.reset();
        return true;
    }

private:
    bool dragging_ = false;
    std::optional<QPoint> reported_;  // the real place last reported to the core
    std::optional<QPoint> held_;
};

}  // namespace tw::qt
