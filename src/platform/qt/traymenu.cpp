// The tray icon's menu for hosts that draw it themselves, built from the core's tree.
#include "platform/qt/traymenu.h"

#include <QAction>

namespace tw::qt {

namespace {

QString caption(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));  // no mnemonics
}

// Two trees have the same shape when they differ only in enabled, visible and check marks.
bool sameShape(const MenuItem& a, const MenuItem& b) {
    if (a.name != b.name || a.caption != b.caption || a.items.size() != b.items.size()) return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (!sameShape(a.items[i], b.items[i])) return false;
    return true;
}

// The states of an item that may change in place.
void setState(QAction& a, const MenuItem& item) {
    a.setVisible(item.visible);
    a.setEnabled(item.enabled);
    if (item.separator() || !item.items.empty()) return;
    a.setCheckable(item.checked);  // an unchecked item shows no box, as in the pop-up
    a.setChecked(item.checked);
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

// Brings the actions to the states of the tree of the same shape.
void sync(QMenu& menu, const std::vector<MenuItem>& items) {
    const QList<QAction*> actions = menu.actions();
    for (qsizetype i = 0; i < actions.size() && i < static_cast<qsizetype>(items.size()); ++i) {
        const MenuItem& item = items[static_cast<size_t>(i)];
        setState(*actions[i], item);
        if (QMenu* sub = actions[i]->menu()) sync(*sub, item.items);
    }
}

}  // namespace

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
    if (tree == nullptr || *tree == shown_) return;
    if (!sameShape(*tree, shown_)) {
        build(*tree);
        return;
    }
    sync(*menu_, tree->items);
    shown_ = *tree;
}

}  // namespace tw::qt
