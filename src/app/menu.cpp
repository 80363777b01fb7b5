// The pop-up menu mnuEdit and the small commands that act on the clock window itself.
#include <cassert>
#include <cstdio>

#include "app/clock.h"
#include "settings/settings.h"

namespace tw {

// Builds the pop-up menu tree and carries out the command chosen from it. A chosen name goes to
// menuClick, which calls the matching handler or, for a quick-timer preset, startQuickTimer. The
// names given here are the keys that menuClick and menuItem compare with, so a name changed in one
// place must change in the others.
MenuItem buildMenu() {
    auto item = [](const char* name, const char* caption) { return MenuItem{name, caption, false, true, true, {}}; };
    MenuItem menu{"mnuEdit", "menu", false, true, false, {}};  // never shown itself
    MenuItem seh = item("seh", "Second Hand");
    seh.checked = true;  // as laid out; startup replaces it from the setting
    seh.checkable = true;
    menu.items.push_back(seh);
    menu.items.push_back(item("ta", "Timer Setting ..."));
    MenuItem qt = item("qt", "Quick Timer");
    for (const QuickPreset& q : kQuickPresets) qt.items.push_back(item(q.name, q.caption));
    menu.items.push_back(qt);
    menu.items.push_back(item("qwe", "-"));
    menu.items.push_back(item("ts", "Time Stamp"));
    menu.items.push_back(item("mini", "Quenby "));
    menu.items.push_back(item("haihunn", "-"));
    menu.items.push_back(item("ver", "VELDRIN Ver.1.01"));
    menu.items.push_back(item("by", "  by Hollebrin"));
    menu.items.push_back(item("h", "-"));
    menu.items.push_back(item("exi", "exit"));
    return menu;
}

// Searches the top level only, so the presets under "qt" are not found. The reference points into
// mnuEdit_.items and holds only while that vector is not resized.
MenuItem& Form1::menuItem(const std::string& name) {
    for (MenuItem& i : mnuEdit_.items)
        if (i.name == name) return i;
    assert(false && "no such menu item");
    return mnuEdit_;
}

void Form1::menuClick(const std::string& name) {
    if (name == "seh") return seh_Click();
    if (name == "ta") return ta_Click();
    if (name == "ts") return ts_Click();
    if (name == "mini") return mini_Click();
    if (name == "exi") exi_Click();
    for (const QuickPreset& q : kQuickPresets)
        if (name == q.name) return startQuickTimer(p_, s_.quick, q);
    // "VELDRIN Ver.1.01", "  by Hollebrin", separators and "Quick Timer" itself: nothing.
}

// The check mark is flipped first and both the stored setting and sehon are taken from it, so the
// three agree before drawface reads sehon.
void Form1::seh_Click() {
    MenuItem& seh = menuItem("seh");
    seh.checked = !seh.checked;
    wini(p_, kSettingSeh, seh.checked ? "-1" : "0");
    s_.sehon = seh.checked ? -1 : 0;
    p_.SetSecondsShown(s_.sehon == -1);
    drawface(p_, s_, st_, surfaces_);
}

void Form1::mini_Click() { p_.SetFormVisible(!p_.FormVisible()); }

void Form1::ts_Click() {
    const SYSTEMTIME first = p_.Now();
    const SYSTEMTIME second = p_.Now();
    const std::string date = p_.FormatShortDate(first);
    char time[8];
    // The remainders hold each field to two digits, so five characters and the terminator fit the
    // buffer: 9:05 gives "09:05".
    std::snprintf(time, sizeof time, "%02u:%02u", unsigned{second.wHour} % 100u, unsigned{second.wMinute} % 100u);
    p_.ClipboardClear();
    p_.ClipboardSetText(date + " " + time, 1);
}

}  // namespace tw
