// The tray icon's menu where the tray host draws it itself: a QMenu built from the core's menu
// tree, which Qt exports to a StatusNotifierItem host as a D-Bus menu (each action one item of
// it, its label, enabled, visible, toggle-type and toggle-state; a changed action goes to the
// host as that item's new properties). It is brought up to date from the tree before the host
// shows it and after every event the core handled, so that the layout the host asks for is
// always the tree as it stands; a choice in it goes to the core.
#pragma once

#include <QMenu>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tw::qt {

// What one item of the exported menu shows besides its caption.
struct TrayItemState {
    bool enabled = true;
    bool visible = true;
    bool checkable = false;  // toggle-type "checkmark"
    bool checked = false;    // toggle-state 1
    bool operator==(const TrayItemState&) const = default;
};

// The state item's action holds: a check item shows its box from the start, marked or not;
// separators and sub-menus have none.
TrayItemState trayItemState(const MenuItem& item);

// What the host is told when the tree went from `shown` to `now`: the menu laid out anew when
// its shape changed (a caption, a name, an item more or less), else the items whose state
// changed, each by its index path from the top, in menu order (nothing when none did).
struct TrayMenuUpdate {
    bool layout = false;
    std::vector<std::vector<size_t>> items;
    bool operator==(const TrayMenuUpdate&) const = default;
};
TrayMenuUpdate trayMenuUpdate(const MenuItem& shown, const MenuItem& now);

class TrayMenu {
public:
    // tree: the core's menu as it stands now; chosen: called with the name of an item chosen.
    TrayMenu(std::function<const MenuItem*()> tree, std::function<void(const std::string&)> chosen);
    ~TrayMenu();
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    QMenu* menu() { return menu_.get(); }
    // Makes the QMenu show the tree as it stands (trayMenuUpdate): only the actions of changed
    // items are touched, and a changed shape builds the menu anew.
    void update();

private:
    void build(const MenuItem& tree);

    std::function<const MenuItem*()> tree_;
    std::function<void(const std::string&)> chosen_;
    std::unique_ptr<QMenu> menu_;
    MenuItem shown_;  // the tree the QMenu was last made to show
};

}  // namespace tw::qt
