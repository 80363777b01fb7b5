// The layout table of the alarm dialog and its conversion to pixels.
#include "platform/win32/dialog_layout.h"

#include <algorithm>

#include "platform/convert.h"

namespace tw_win32 {

namespace {

using K = ControlKind;
using R = Role;

// Places are relative to the container: a row whose third value is 0 to 3 counts from the corner
// of that frame, a row with -1 from the dialog's corner. The tab indexes run from 0 to 23, each
// used once, so sorting by them has one possible order; a new row needs an index of its own and a
// larger array size.
constexpr std::array<DialogControl, 24> kControls{{
    {"Label4", K::autoSizedLabel, -1, "hour         minute", 1440, 120, 1380, 180, 23, R::none, -1},
    {"Frame1(0)", K::frame, -1, "Timer 1", 120, 360, 3015, 855, 14, R::none, 0},
    {"Check1(0)", K::checkBox, 0, "ON", 120, 240, 735, 375, 1, R::check, 0},
    {"Text1(0)", K::textBox, 0, "", 1200, 240, 615, 375, 2, R::hour, 0},
    {"Label2(0)", K::label, 0, ":", 1920, 360, 375, 375, 15, R::none, -1},
    {"Text2(0)", K::textBox, 0, "", 2160, 240, 615, 375, 3, R::minute, 0},
    {"Frame1(1)", K::frame, -1, "Timer 2", 120, 1320, 3015, 855, 16, R::none, 1},
    {"Check1(1)", K::checkBox, 1, "ON", 120, 240, 735, 375, 4, R::check, 1},
    {"Text1(1)", K::textBox, 1, "", 1200, 240, 615, 375, 5, R::hour, 1},
    {"Label1", K::label, 1, ":", 1920, 360, 375, 375, 17, R::none, -1},
    {"Text2(1)", K::textBox, 1, "", 2160, 240, 615, 375, 6, R::minute, 1},
    {"Frame1(2)", K::frame, -1, "Timer 3", 120, 2280, 3015, 855, 18, R::none, 2},
    {"Check1(2)", K::checkBox, 2, "ON", 120, 240, 735, 375, 7, R::check, 2},
    {"Text1(2)", K::textBox, 2, "", 1200, 240, 615, 375, 8, R::hour, 2},
    {"Label2(1)", K::label, 2, ":", 1920, 360, 375, 375, 19, R::none, -1},
    {"Text2(2)", K::textBox, 2, "", 2160, 240, 615, 375, 9, R::minute, 2},
    {"Frame1(3)", K::frame, -1, "Timer 4", 120, 3240, 3015, 855, 20, R::none, 3},
    {"Check1(3)", K::checkBox, 3, "ON", 120, 240, 735, 375, 10, R::check, 3},
    {"Text1(3)", K::textBox, 3, "", 1200, 240, 615, 375, 11, R::hour, 3},
    {"Label2(2)", K::label, 3, ":", 1920, 360, 375, 375, 21, R::none, -1},
    {"Text2(3)", K::textBox, 3, "", 2160, 240, 615, 375, 12, R::minute, 3},
    {"Label3", K::autoSizedLabel, -1, "* input hour between 0 - 23", 960, 4200, 2145, 180, 22, R::none, -1},
    {"Command1", K::button, -1, "OK", 840, 4560, 1095, 375, 13, R::ok, -1},
    {"Command2", K::button, -1, "cancel", 2040, 4560, 1095, 375, 0, R::cancel, -1},
}};

const DialogControl& frameOf(int index) {
    for (const DialogControl& c : kControls)
        if (c.kind == K::frame && c.slot == index) return c;
    return kControls.front();  // not reached: every container index has its frame
}

// Whole twips to whole pixels: 375 twips at 12 to the pixel are 31.25, which gives 31. The scale
// must not be zero.
LONG pixels(int twips, double twipsPerPixel) { return tw::roundHalfEven(twips / twipsPerPixel); }

}  // namespace

const std::array<DialogControl, 24>& alarmDialogControls() { return kControls; }

std::vector<PlacedControl> layoutAlarmDialog(double twipsPerPixelX, double twipsPerPixelY) {
    std::vector<PlacedControl> placed;
    for (const DialogControl& c : kControls) {
        int left = c.left, top = c.top;
        // One step up is enough, since the frames themselves lie directly in the dialog. Text2(1)
        // at 2160, 240 in the frame at 120, 1320 comes to 2280, 1560, which is pixel 152, 104 at
        // 15 twips.
        if (c.frame >= 0) {
            const DialogControl& f = frameOf(c.frame);
            left += f.left;
            top += f.top;
        }
        RECT r;
        r.left = pixels(left, twipsPerPixelX);
        r.top = pixels(top, twipsPerPixelY);
        // The size is rounded apart from the place, so controls of equal width in twips stay
        // equally wide in pixels wherever they stand.
        r.right = r.left + pixels(c.width, twipsPerPixelX);
        r.bottom = r.top + pixels(c.height, twipsPerPixelY);
        // The pointer goes into the constant table, so it outlives the returned vector and is not
        // disturbed by the sort.
        placed.push_back({&c, r});
    }
    std::sort(placed.begin(), placed.end(),
              [](const PlacedControl& a, const PlacedControl& b) { return a.control->tabIndex < b.control->tabIndex; });
    return placed;
}

SIZE alarmDialogClientSize(double twipsPerPixelX, double twipsPerPixelY) {
    // Halves go to the even number: at 12 twips to the pixel 3270 gives 272.5 and so 272, and 5070
    // gives 422.5 and so 422.
    return {pixels(kDialogClientWidthTwips, twipsPerPixelX), pixels(kDialogClientHeightTwips, twipsPerPixelY)};
}

}  // namespace tw_win32
