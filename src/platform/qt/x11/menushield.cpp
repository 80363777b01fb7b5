// MenuShield: a clear bypassing window over the screen while a menu is open.
#include "platform/qt/x11/menushield.h"

namespace tw::qt {

MenuShield::MenuShield(const QRect& screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("tarnwell"));
    setGeometry(screen);
    show();
}

}  // namespace tw::qt
