// The tray icon's callback: the icon's mouse messages arrive as the window's mouse-move event,
// with X the mouse message number; every other message on the icon does nothing. Where the tray
// host draws the menu itself, the item chosen there arrives instead.
#include "app/clock.h"

namespace tw {

void Form1::Form_MouseMove(int16_t /*button*/, int16_t /*shift*/, float x, float /*y*/) {
    if (x == static_cast<float>(kWM_LBUTTONDOWN)) {  // a left click hides or shows the clock
        mnuEdit_.visible = false;
        mini_Click();
    } else if (x == static_cast<float>(kWM_RBUTTONDOWN)) {  // a right click opens the menu
        p_.DoEvents();
        popup(0);
    }
}

// A host that draws the tray menu itself shows mnuEdit as it stands when it asks for it, and
// reports the choice here: what follows is what follows the pop-up's return.
void Form1::TrayMenu_Click(const std::string& name) {
    if (!name.empty()) menuClick(name);
}

}  // namespace tw
