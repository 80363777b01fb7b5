// Moving the window by a drag of the face, the face's right-button menu, and the tray icon's
// callback, which arrives as the window's mouse-move event with X the mouse message number.
#include "app/clock.h"
#include "platform/convert.h"
#include "settings/settings.h"

namespace tw {

void Form1::popup(int flags) {
    const std::string chosen = p_.PopupMenu(mnuEdit_, flags);
    if (!chosen.empty()) menuClick(chosen);
}

void Form1::Picture1_MouseDown(int16_t button, int16_t /*shift*/, float /*x*/, float /*y*/) {
    if ((button & 1) != 0) {
        p_.ReleaseCapture();
        const int32_t zero = 0;
        p_.SendMessageA(hwnd_, kWM_NCLBUTTONDOWN, kHTCAPTION, &zero);  // returns at the release
    } else if (button == 2) {
        popup(kPopupMenuRightButton);
    }
    s_.wx = roundHalfEven(p_.FormLeft() / p_.TwipsPerPixelX());
    s_.hotr = s_.wx + 94;
    s_.wy = roundHalfEven(p_.FormTop() / p_.TwipsPerPixelY());
    s_.hotb = s_.wy + 94;
    wini(p_, kSettingWx, decimalText(s_.wx));
    wini(p_, kSettingWy, decimalText(s_.wy));
}

void Form1::Form_MouseMove(int16_t /*button*/, int16_t /*shift*/, float x, float /*y*/) {
    if (x == 513.0f) {  // WM_LBUTTONDOWN on the icon
        mnuEdit_.visible = false;
        mini_Click();
    } else if (x == 516.0f) {  // WM_RBUTTONDOWN on the icon
        p_.DoEvents();
        popup(0);
    }
}

void Form1::Form_Moved(int32_t x, int32_t y) {
    if (!placed_) return;  // startup puts the window where the zone will be
    // The zone's limits keep their distance: 87 after startup, 94 after a mouse-down.
    s_.hotr = x + (s_.hotr - s_.wx);
    s_.hotb = y + (s_.hotb - s_.wy);
    s_.wx = x;
    s_.wy = y;
}

}  // namespace tw
