// Where a pop-up menu opens: at the pointer, unless a surface of the clock that stays above the
// program's menus (the layer surface on the overlay layer) would cover part of it there; then
// beside that surface, right of it where the screen has room, else left of it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tw::qt {

inline QPoint menuPlace(QPoint pointer, QSize menu, const QRect& above, const QRect& screen) {
    if (above.isEmpty() || !QRect(pointer, menu).intersects(above)) return pointer;
    if (above.right() + 1 + menu.width() <= screen.right() + 1 || above.left() - menu.width() < screen.left())
        return {above.right() + 1, pointer.y()};
    return {above.left() - menu.width(), pointer.y()};
}

}  // namespace tw::qt
