// Moving the window by a drag of the face, and the pop-up menu that the face's right button
// and the tray icon's open.
#include "app/clock.h"
#include "app/screens.h"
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
    const artgen::FaceGeometry& g = surfaces_.g;
    s_.wx = twipsToPixels(p_.FormLeft(), p_.TwipsPerPixelX());
    s_.hotr = s_.wx + g.dragZone;
    s_.wy = twipsToPixels(p_.FormTop(), p_.TwipsPerPixelY());
    s_.hotb = s_.wy + g.dragZone;
    // Stored in logical pixels, the units the file has always had.
    wini(p_, kSettingWx, decimalText(toLogicalPixels(s_.wx, g.scale)));
    wini(p_, kSettingWy, decimalText(toLogicalPixels(s_.wy, g.scale)));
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
