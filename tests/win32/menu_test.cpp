// The pop-up menu built from the core's menu tree: items in order, separators, the sub-menu,
// check marks and greyed items, captions shown as written, and command ids back to names.
#include "platform/win32/menu.h"

#include <gtest/gtest.h>

#include <string>

#include "app/clock.h"
#include "platform/win32/text.h"

namespace tw_win32::test {
namespace {

struct Entry {
    std::string text;
    UINT type = 0;   // MFT_ flags
    UINT state = 0;  // MFS_ flags
    UINT id = 0;
    HMENU sub = nullptr;
};

Entry entry(HMENU menu, int position) {
    wchar_t text[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 127;
    EXPECT_TRUE(::GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info));
    return {narrow(text), info.fType, info.fState, info.wID, info.hSubMenu};
}

tw::MenuItem item(const char* name, const char* caption) { return tw::MenuItem{name, caption, false, true, true, {}}; }

TEST(PopupMenu, TheClocksMenuInDisplayOrder) {
    const tw::MenuItem tree = tw::buildMenu();
    const PopupMenu built = buildPopupMenu(tree);
    ASSERT_TRUE(built.menu);
    const HMENU menu = built.menu.get();
    ASSERT_EQ(::GetMenuItemCount(menu), 11);

    const char* captions[] = {"Second Hand",
                              "Timer Setting ...",
                              "Quick Timer",
                              "",
                              "Time Stamp",
                              "Quenby ",
                              "",
                              "VELDRIN Ver.1.01",
                              "  by Hollebrin",
                              "",
                              "exit"};
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const Entry e = entry(menu, i);
        const bool separator = captions[i][0] == '\0';
        EXPECT_EQ((e.type & MFT_SEPARATOR) != 0, separator);
        if (!separator) {
            EXPECT_EQ(e.text, captions[i]);
        }
    }
    // "Second Hand" carries its check mark as laid out; the others none.
    EXPECT_NE(entry(menu, 0).state & MFS_CHECKED, 0u);
    EXPECT_EQ(entry(menu, 4).state & MFS_CHECKED, 0u);

    // "Quick Timer" opens the ten presets and has no command of its own.
    const Entry qt = entry(menu, 2);
    ASSERT_NE(qt.sub, nullptr);
    EXPECT_EQ(built.nameOf(qt.id), "");
    ASSERT_EQ(::GetMenuItemCount(qt.sub), 10);
    EXPECT_EQ(entry(qt.sub, 0).text, "10 sec");
    EXPECT_EQ(built.nameOf(entry(qt.sub, 0).id), "q1");
    EXPECT_EQ(entry(qt.sub, 9).text, "1 hour");
    EXPECT_EQ(built.nameOf(entry(qt.sub, 9).id), "q10");
}

TEST(PopupMenu, EveryCommandIdNamesItsItem) {
    const PopupMenu built = buildPopupMenu(tw::buildMenu());
    const HMENU menu = built.menu.get();
    const char* names[] = {"seh", "ta", nullptr, nullptr, "ts", "mini", nullptr, "ver", "by", nullptr, "exi"};
    for (int i = 0; i < 11; ++i) {
        if (names[i] == nullptr) continue;
        SCOPED_TRACE(names[i]);
        const UINT id = entry(menu, i).id;
        EXPECT_NE(id, 0u);
        EXPECT_EQ(built.nameOf(id), names[i]);
    }
    // Dismissing the list returns 0; ids past the last item name nothing.
    EXPECT_EQ(built.nameOf(0), "");
    EXPECT_EQ(built.nameOf(static_cast<UINT>(built.names.size() + 1)), "");
    EXPECT_EQ(built.names.size(), 17u);  // 7 commands of the list and the 10 presets
}

TEST(PopupMenu, InvisibleItemsAreLeftOutAndDisabledOnesGreyed) {
    tw::MenuItem top = item("top", "menu");
    tw::MenuItem hidden = item("hidden", "Hidden");
    hidden.visible = false;
    tw::MenuItem off = item("off", "Off");
    off.enabled = false;
    top.items = {item("a", "A"), hidden, off};
    const PopupMenu built = buildPopupMenu(top);
    ASSERT_EQ(::GetMenuItemCount(built.menu.get()), 2);
    EXPECT_EQ(entry(built.menu.get(), 1).text, "Off");
    EXPECT_NE(entry(built.menu.get(), 1).state & MFS_GRAYED, 0u);
    EXPECT_EQ(entry(built.menu.get(), 0).state & MFS_GRAYED, 0u);
    EXPECT_EQ(built.nameOf(entry(built.menu.get(), 1).id), "off");
}

TEST(PopupMenu, AmpersandsShowAsWritten) {
    tw::MenuItem top = item("top", "menu");
    top.items = {item("a", "Tom & Jerry"), item("b", "\xE6\x97\xA5 Sunday")};
    const PopupMenu built = buildPopupMenu(top);
    // Doubled, '&' marks no mnemonic; the menu shows one.
    EXPECT_EQ(entry(built.menu.get(), 0).text, "Tom && Jerry");
    EXPECT_EQ(entry(built.menu.get(), 1).text, "\xE6\x97\xA5 Sunday");
}

TEST(PopupMenu, TrackFlags) {
    const UINT face = trackFlags(tw::kPopupMenuRightButton);
    const UINT tray = trackFlags(0);
    EXPECT_NE(face & TPM_RIGHTBUTTON, 0u);  // either button chooses
    EXPECT_EQ(tray & TPM_RIGHTBUTTON, 0u);  // the left one chooses
    EXPECT_NE(face & TPM_RETURNCMD, 0u);
    EXPECT_NE(tray & TPM_RETURNCMD, 0u);
    EXPECT_NE(tray & TPM_NONOTIFY, 0u);
}

}  // namespace
}  // namespace tw_win32::test
