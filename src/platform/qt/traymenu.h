// The tray icon's menu where the tray host draws it itself: a QMenu built from the core's menu
// tree, which Qt exports to a StatusNotifierItem host as a D-Bus menu. It is brought up to date
// from the tree before the host shows it and after every event the core handled, so that the
// layout the host asks for is always the tree as it stands; a choice in it goes to the core.
#pragma once

#include <QMenu>

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace tw::qt {

class TrayMenu {
public:
    // tree: the core's menu as it stands now; chosen: called with the name of an item chosen.
    TrayMenu(std::function<const MenuItem*()> tree, std::function<void(const std::string&)> chosen);
    ~TrayMenu();
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    QMenu* menu() { return menu_.get(); }
    // Makes the QMenu show the tree as it stands: captions, separators, sub-menus, the enabled
    // and visible flags and the check marks. Unchanged items are left alone (the host is told of
    // nothing); a changed shape builds the menu anew.
    void update();

private:
    void build(const MenuItem& tree);

    std::function<const MenuItem*()> tree_;
    std::function<void(const std::string&)> chosen_;
    std::unique_ptr<QMenu> menu_;
    MenuItem shown_;  // the tree the QMenu was last made to show
};

}  // namespace tw::qt
