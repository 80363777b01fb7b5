// The tray icon's menu for hosts that draw it themselves, built from the core's tree.
#include "platform/qt/traymenu.h"

#include <QAction>

namespace tw::qt {

namespace {

QString caption(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));  // no mnemonics
}

// Two trees have the same shape when they differ only in the items' states.
bool sameShape(const MenuItem& a, const MenuItem& b) {
    if (a.name != b.name || a.caption != b.caption || a.items.size() != b.items.size()) return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (!sameShape(a.items[i], b.items[i])) return false;
    return true;
}

// The items of two trees of the same shape whose states differ, below `path`.
void changedItems(const MenuItem& shown, const MenuItem& now, std::vector<size_t>& path,
                  std::vector<std::vector<size_t>>& out) {
    for (size_t i = 0; i < now.items.size(); ++i) {
        path.push_back(i);
        if (trayItemState(shown.items[i]) != trayItemState(now.items[i])) out.push_back(path);
        changedItems(shown.items[i], now.items[i], path, out);
        path.pop_back();
    }
}

void setState(QAction& a, const MenuItem& item) {
    const TrayItemState s = trayItemState(item);
    a.setVisible(s.visible);
    a.setEnabled(s.enabled);
    a.setCheckable(s.checkable);
    a.setChecked(s.checked);
}

void fill(QMenu& menu, const std::vector<MenuItem>& items, const std::function<void(const std::string&)>& chosen) {
    for (const MenuItem& item : items) {
        QAction* a = nullptr;
        if (item.separator()) {
            a = menu.addSeparator();
        } else if (!item.items.empty()) {
            QMenu* sub = menu.addMenu(caption(item.caption));  // owned by its parent menu
            fill(*sub, item.items, chosen);
            a = sub->menuAction();
        } else {
            a = menu.addAction(caption(item.caption));
            const std::string name = item.name;
            // After the host's call that reported it has been answered.
            QObject::connect(
                a, &QAction::triggered, &menu, [chosen, name] { chosen(name); }, Qt::QueuedConnection);
        }
        setState(*a, item);
    }
}

}  // namespace

TrayItemState trayItemState(const MenuItem& item) {
    TrayItemState s;
    s.visible = item.visible;
    s.enabled = item.enabled;
    if (item.separator() || !item.items.empty()) return s;
    // An item that is no check item shows a box only while marked, as in the pop-up.
    s.checkable = item.checkable || item.checked;
    s.checked = item.checked;
    return s;
}

TrayMenuUpdate trayMenuUpdate(const MenuItem& shown, const MenuItem& now) {
    TrayMenuUpdate u;
    if (!sameShape(shown, now)) {
        u.layout = true;
        return u;
    }
    std::vector<size_t> path;
    changedItems(shown, now, path, u.items);
    return u;
}

TrayMenu::TrayMenu(std::function<const MenuItem*()> tree, std::function<void(const std::string&)> chosen)
    : tree_(std::move(tree)), chosen_(std::move(chosen)) {
    if (const MenuItem* t = tree_()) build(*t);
    else build(MenuItem{});
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::build(const MenuItem& tree) {
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        // The host asks for the menu's state just before it shows it.
        QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { update(); });
    }
    for (QMenu* sub : menu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
    menu_->clear();
    menu_->setTitle(QString::fromStdString(tree.caption));
    fill(*menu_, tree.items, chosen_);
    shown_ = tree;
}

void TrayMenu::update() {
    const MenuItem* tree = tree_();
    if (tree == nullptr) return;
    const TrayMenuUpdate u = trayMenuUpdate(shown_, *tree);
    if (u.layout) {
        build(*tree);
        return;
    }
    for (const std::vector<size_t>& path : u.items) {
        QMenu* menu = menu_.get();
        const MenuItem* item = tree;
        QAction* action = nullptr;
        for (size_t i : path) {
            action = menu->actions().at(static_cast<qsizetype>(i));
            item = &item->items[i];
            menu = action->menu();
        }
        setState(*action, *item);
    }
    shown_ = *tree;
}

}  // namespace tw::qt
