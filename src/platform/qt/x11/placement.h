// A window manager places a window when it maps it, in that moment and not later (i3 by the
// decoration it counts around a floating window, awesome away from the windows there): a move
// in the moment after a map is its placement. The place the window asked for is then asked once
// more, as a move of the mapped window, which both honour; until that is answered, a place the
// window passes through (i3 and awesome move it more than once) is none of its own. Plain state,
// no X types: the session says when a map happens, when a moment is over and where the window
// was found.
#pragma once

#include <QPoint>

#include <optional>

namespace tw::qt {

class MapPlacement {
public:
    // The window is mapped; it asks for the place last asked for, else for `shownAt` (where Qt has
    // it: after a hide at once under a pointer resting on the place, that may still be the window
    // manager's placement of the map before). The moment lasts until over(map) with the number
    // this returns.
    unsigned mapped(QPoint shownAt) {
        asked_ = last_.value_or(shownAt);
        return ++maps_;
    }
    // The place last asked for, if any.
    std::optional<QPoint> lastAsked() const { return last_; }
    // The moment of map number `map` is over (a later map has a moment of its own).
    void over(unsigned map) {
        if (map == maps_) asked_.reset();
    }
    // A new place is asked for in the moment, or while the request is unanswered: the window
    // manager's placement must not undo it, and it is the answer awaited.
    void asked(QPoint at) {
        last_ = at;
        if (asked_) asked_ = at;
        if (awaited_) awaited_ = at;
    }
    // The window was found at `at`: the place to ask for once more when the window manager put it
    // elsewhere in the moment (once: the moment ends with it, and the answer is awaited), else
    // nothing.
    std::optional<QPoint> found(QPoint at) {
        if (!asked_ || *asked_ == at) return std::nullopt;
        const QPoint again = *asked_;
        asked_.reset();
        awaited_ = again;
        return again;
    }
    // Whether the window, found at `at`, is still on its way to the place asked once more: true
    // until it is found there (or the moment for the answer is over, answerDue).
    bool awaiting(QPoint at) {
        if (!awaited_) return false;
        if (*awaited_ == at) awaited_.reset();
        return awaited_.has_value();
    }
    void answerDue() { awaited_.reset(); }

private:
    std::optional<QPoint> asked_;    // where the window asks to be, in the moment after a map
    std::optional<QPoint> awaited_;  // the place asked once more, until the window is there
    std::optional<QPoint> last_;     // the place last asked for
    unsigned maps_ = 0;              // the maps of the window so far
};

}  // namespace tw::qt
