// PopupMenu: the menu tree as a QMenu, opened at the pointer in a nested loop.
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/qt/menuplace.h"
#include "platform/qt/platform.h"
#include "platform/qt/tray.h"

namespace tw::qt {

namespace {

// Lets only the buttons that may choose an item act inside the menu; presses outside it go on
// and close it as usual.
class ButtonFilter final : public QObject {
public:
    explicit ButtonFilter(bool rightButtonChooses) : right_(rightButtonChooses) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
            return false;
        const auto* e = static_cast<QMouseEvent*>(event);
        const auto* menu = qobject_cast<QMenu*>(watched);
        if (menu == nullptr || !menu->rect().contains(e->position().toPoint())) return false;
        const bool chooses = e->button() == Qt::LeftButton || (right_ && e->button() == Qt::RightButton);
        return !chooses;
    }

private:
    bool right_;
};

QString caption(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));  // no mnemonics
}

void fill(QMenu& menu, const std::vector<MenuItem>& items, ButtonFilter& filter) {
    menu.installEventFilter(&filter);
    for (const MenuItem& item : items) {
        if (!item.visible) continue;
        if (item.separator()) {
            menu.addSeparator();
            continue;
        }
        if (!item.items.empty()) {
            QMenu* sub = menu.addMenu(caption(item.caption));
            sub->setWindowTitle(QString::fromStdString(item.caption));
            sub->setEnabled(item.enabled);
            fill(*sub, item.items, filter);
            continue;
        }
        QAction* a = menu.addAction(caption(item.caption));
        a->setData(QString::fromStdString(item.name));
        a->setEnabled(item.enabled);
        a->setCheckable(item.checked);  // an unchecked item shows no box, as the system's menus do
        a->setChecked(item.checked);
    }
}

}  // namespace

std::string QtPlatform::PopupMenu(const MenuItem& menu, int flags) {
    ButtonFilter filter((flags & kPopupMenuRightButton) != 0);
    QMenu popup;
    popup.setWindowTitle(QString::fromStdString(menu.caption));  // the list's window is named after the menu
    fill(popup, menu.items, filter);
    const Pointer p = pointer();
    const QPoint at(p.x, p.y);
    const QScreen* screen = QGuiApplication::screenAt(at);
    // Opened by a right press on the clock's own tray icon: beside the icon.
    const QPoint place = tray_->menuPlace(popup.sizeHint())
                             .value_or(menuPlace(at, popup.sizeHint(), session_->aboveMenus(),
                                                 screen != nullptr ? screen->geometry() : QRect(at, popup.sizeHint())));
    session_->menuOpening();
    QTimer::singleShot(0, &popup, [this, &popup] { session_->menuOpened(popup); });
    QAction* chosen = popup.exec(place);
    session_->menuClosed();
    if (chosen == nullptr || !chosen->isEnabled()) return {};
    return chosen->data().toString().toStdString();
}

}  // namespace tw::qt
