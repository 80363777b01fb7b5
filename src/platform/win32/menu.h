// The pop-up menu: built from the core's menu tree for one TrackPopupMenu, with command ids
// that map back to the items' names.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/handles.h"

namespace tw_win32 {

struct PopupMenu {
    Menu menu;                       // the pop-up list with its sub-menus
    std::vector<std::string> names;  // names[id - 1]: the item whose command id is `id`
    // The name of the item with command id `id`; "" for 0 (the list was dismissed).
    std::string nameOf(UINT id) const;
};

// The visible items of `top`, in order: "-" as a separator, an item with sub-items as a
// sub-menu, every other item as a command (check mark, greyed when disabled). Captions are
// shown as written: '&' marks no mnemonic.
PopupMenu buildPopupMenu(const tw::MenuItem& top);

// TrackPopupMenu flags: the chosen id is returned, not sent; items are chosen with either
// button for kPopupMenuRightButton, with the left one otherwise.
UINT trackFlags(int flags);

}  // namespace tw_win32
