// Building the pop-up menu from the core's menu tree.
#include "platform/win32/menu.h"

#include "platform/win32/text.h"

namespace tw_win32 {

namespace {

// '&' would underline the next letter; doubled, it shows as itself.
std::wstring menuText(const std::string& caption) {
    std::wstring out;
    for (wchar_t c : widen(caption)) {
        if (c == L'&') out += L'&';
        out += c;
    }
    return out;
}

// One names list serves every level of the recursion, so command ids run on through the sub-menus
// and stay unique in the whole tree.
void appendItems(HMENU menu, const tw::MenuItem& parent, std::vector<std::string>& names) {
    for (const tw::MenuItem& item : parent.items) {
        // A hidden item takes no id, and its sub-items are left out with it.
        if (!item.visible) continue;
        const UINT state = (item.checked ? MF_CHECKED : MF_UNCHECKED) | (item.enabled ? MF_ENABLED : MF_GRAYED);
        if (item.separator()) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else if (!item.items.empty()) {
            Menu sub(::CreatePopupMenu());
            appendItems(sub.get(), item, names);
            if (::AppendMenuW(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(sub.get()),
                              menuText(item.caption).c_str()))
                sub.release();  // the parent menu owns it now
        } else {
            // Pushed first, so that the new size is the id: the first command gets 1, and 0 stays
            // free for a dismissed list.
            names.push_back(item.name);
            ::AppendMenuW(menu, MF_STRING | state, names.size(), menuText(item.caption).c_str());
        }
    }
}

}  // namespace

std::string PopupMenu::nameOf(UINT id) const {
    // With three names, id 3 gives names[2], while 0 and 4 give "".
    if (id == 0 || id > names.size()) return {};
    return names[id - 1];
}

PopupMenu buildPopupMenu(const tw::MenuItem& top) {
    PopupMenu built;
    built.menu.reset(::CreatePopupMenu());
    appendItems(built.menu.get(), top, built.names);
    return built;
}

UINT trackFlags(int flags) {
    const UINT button = (flags & tw::kPopupMenuRightButton) != 0 ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON;
    // Without TPM_RETURNCMD the call would return only success or failure, and nameOf would take
    // that for an id.
    return TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | button;
}

}  // namespace tw_win32
