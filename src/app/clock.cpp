// Startup, the tick, the unload handling and exit.
#include "app/clock.h"

#include "app/screens.h"
#include "settings/settings.h"

namespace tw {

Form1::Form1(Platform& p) : p_(p), mnuEdit_(buildMenu()), F3_(p) {
    p_.SetTimerInterval(TimerId::Timer1, 1);
    p_.SetTimerEnabled(TimerId::Timer1, true);
    p_.SetTimerInterval(TimerId::Timer2, 0);
    p_.SetTimerEnabled(TimerId::Timer2, true);
}

void Form1::Form_Load() {
    // One clock per settings file: a second start shows the running clock if "Quenby " hid it,
    // then ends, before it has a tray icon or shows a window of its own. The claim is on the
    // file the clock writes: copies of the program that share the user's own file share it.
    const std::string path = settingsPlace(p_).write;
    if (!p_.ClaimSettingsFile(path)) {
        p_.SignalRunningClock(path);
        p_.End();
    }
    icon_ = p_.LoadFormIcon(kIconResource);
    s_.shown = 1;
    s_.lastss = 60;  // no real second or minute: the first tick always draws
    s_.lastmm = 60;
    hwnd_ = p_.FormHwnd();
    // The stored place is in logical pixels; the clock works in the screen's device pixels.
    const double scale = p_.FormScale();
    if (scale != 1) surfaces_ = Surfaces(scale);
    s_.wx = toDevicePixels(rini(p_, kSettingWx), scale);
    s_.wy = toDevicePixels(rini(p_, kSettingWy), scale);
    const int32_t c = rini(p_, kSettingSeh);
    MenuItem& seh = menuItem("seh");
    seh.checked = c != 0;
    s_.sehon = seh.checked ? -1 : 0;
    p_.SetSecondsShown(s_.sehon == -1);
    // A stored place off every monitor (one unplugged since) is brought onto the nearest one;
    // the file keeps the stored place for when that monitor is back.
    const POINT on = placeOnScreen({s_.wx, s_.wy}, p_.Monitors(), surfaces_.g.window);
    s_.wx = on.x;
    s_.wy = on.y;
    p_.SetFormLeft(s_.wx * p_.TwipsPerPixelX());
    p_.SetFormTop(s_.wy * p_.TwipsPerPixelY());

    NotifyIconData& nid = s_.nid;
    nid.setWord(0, NotifyIconData::kSize);  // cbSize: six words and a 65-byte tip
    nid.setWord(4, static_cast<uint32_t>(hwnd_));
    nid.setWord(8, 1);   // uID
    nid.setWord(12, 7);  // NIF_MESSAGE | NIF_ICON | NIF_TIP
    nid.setWord(16, kTrayCallbackMessage);
    nid.setWord(20, static_cast<uint32_t>(icon_));
    const std::string tip = p_.ToAnsi(std::string(kTrayTip) + '\0');
    for (size_t i = 0; i < tip.size() && 24 + i < NotifyIconData::kSize; ++i)
        nid.bytes[24 + i] = static_cast<uint8_t>(tip[i]);
    p_.Shell_NotifyIconA(kNIM_ADD, nid);

    sizeAndShape();
    p_.SetWindowPos(hwnd_, kHWND_TOPMOST, 0, 0, 0, 0, kSWP_SHOWWINDOW | kSWP_NOMOVE | kSWP_NOSIZE);
    s_.hotr = s_.wx + surfaces_.g.zone;
    s_.hotb = s_.wy + surfaces_.g.zone;
    placed_ = true;
    buildSheets(p_, surfaces_);
    // Put onto a monitor of another scale on the way (Windows tells it while the window moves,
    // before the clock has a zone to keep): sized, shaped and drawn at that monitor's scale.
    if (p_.FormScale() != surfaces_.g.scale) Form_ScaleChanged();
    p_.SetFormVisible(true);
}

void Form1::Timer1_Timer() {
    p_.GetCursorPos(pt_);
    const int16_t k = p_.GetAsyncKeyState(kVK_CONTROL);
    if (k >= 0 && s_.wx < pt_.x && pt_.x < s_.hotr && s_.wy < pt_.y && pt_.y < s_.hotb) {
        p_.SetFormVisible(false);
        s_.shown = 0;
    } else if (s_.shown == 0) {
        p_.SetFormVisible(true);
        p_.SetWindowPos(hwnd_, kHWND_TOPMOST, 0, 0, 0, 0, kSWP_SHOWWINDOW | kSWP_NOMOVE | kSWP_NOSIZE);
        s_.shown = 1;
    }
    p_.GetLocalTime(st_);
    s_.ss = st_.wSecond;
    s_.mm = st_.wMinute;
    if (tickDrawing_) return;  // the outer step draws with what was just sampled
    if (s_.mm != s_.lastmm) {
        tickDrawing_ = true;
        drawface(p_, s_, st_, surfaces_);
        tickDrawing_ = false;
        s_.lastmm = s_.mm;
        taa();
        s_.lastss = s_.ss;
    }
    if (s_.sehon == -1 && s_.ss != s_.lastss) {
        tickDrawing_ = true;
        drawface(p_, s_, st_, surfaces_);
        tickDrawing_ = false;
        s_.lastss = s_.ss;
    }
}

void Form1::sizeAndShape() {
    const artgen::FaceGeometry& g = surfaces_.g;
    p_.SetFormWidth(g.window * p_.TwipsPerPixelX());
    p_.SetFormHeight(g.window * p_.TwipsPerPixelY());
    const HRGN region = p_.CreateEllipticRgn(g.regionFrom, g.regionFrom, g.regionTo, g.regionTo);
    p_.SetWindowRgn(hwnd_, region, -1);
}

void Form1::Form_ScaleChanged() {
    const double scale = p_.FormScale();
    if (!placed_ || scale == surfaces_.g.scale) return;
    // The zone keeps its kind: the extent of startup, or the longer one after a mouse-down.
    const artgen::FaceGeometry before = surfaces_.g;
    const bool dragged = s_.hotr - s_.wx == before.dragZone && before.dragZone != before.zone;
    surfaces_ = Surfaces(scale);
    const artgen::FaceGeometry& g = surfaces_.g;
    sizeAndShape();
    s_.hotr = s_.wx + (dragged ? g.dragZone : g.zone);
    s_.hotb = s_.wy + (dragged ? g.dragZone : g.zone);
    buildSheets(p_, surfaces_);
    drawface(p_, s_, st_, surfaces_);
    keepOnScreen();
}

void Form1::keepOnScreen() {
    const POINT on = placeOnScreen({s_.wx, s_.wy}, p_.Monitors(), surfaces_.g.window);
    if (on.x == s_.wx && on.y == s_.wy) return;
    p_.SetFormLeft(on.x * p_.TwipsPerPixelX());
    p_.SetFormTop(on.y * p_.TwipsPerPixelY());
    Form_Moved(on.x, on.y);
}

void Form1::Screens_Changed() {
    if (placed_) keepOnScreen();
}

void Form1::Form_ShowAsked() {
    if (placed_ && s_.shown == 1 && !p_.FormVisible()) p_.SetFormVisible(true);
}

void Form1::Timer2_Timer() { quickTimerTick(p_, s_.quick); }

void Form1::Form_Unload(int16_t& /*cancel*/) {
    p_.SetTimerEnabled(TimerId::Timer1, false);
    p_.Shell_NotifyIconA(kNIM_DELETE, s_.nid);
    p_.UnloadForm();
}

void Form1::exi_Click() {
    int16_t cancel = 0;
    Form_Unload(cancel);
    p_.End();
}

void Form1::Form_ClosedBySystem() {
    int16_t cancel = 0;
    Form_Unload(cancel);
    p_.End();
}

}  // namespace tw
