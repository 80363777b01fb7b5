// The clock window Form1: its state, startup, the tick, the unload handling and exit; the
// pop-up menu and its commands; moving by drag and the tray icon. Backends deliver the
// window's events here through FormEvents; everything the clock does is decided here.
#pragma once

#include <cstdint>
#include <string>

#include "alarms/alarms.h"
#include "app/clockstate.h"
#include "face/face.h"
#include "platform/platform.h"

namespace tw {

inline constexpr int kIconResource = 101;
inline constexpr const char* kTrayTip = "VELDRIN";
inline constexpr uint32_t kTrayCallbackMessage = kWM_MOUSEMOVE;  // 512: comes back as Form_MouseMove

// The menu tree of mnuEdit as laid out, in display order.
MenuItem buildMenu();

class Form1 final : public FormEvents {
public:
    // Creates the window's controls: Timer1 at 1 ms enabled, Timer2 at 0 ms enabled.
    explicit Form1(Platform& p);

    // ---- events delivered by the backend ----
    void Form_Load() override;
    void Timer1_Timer() override;
    std::optional<TickWatch> Timer1_Watch() const override { return TickWatch{s_.wx, s_.wy, s_.hotr, s_.hotb}; }
    void Timer2_Timer() override;
    void Picture1_MouseDown(int16_t button, int16_t shift, float x, float y) override;
    void Form_MouseMove(int16_t button, int16_t shift, float x, float y) override;
    // Closed other than by exit: the unload handling, then the program ends.
    void Form_ClosedBySystem() override;
    const MenuItem& TrayMenu() override { return mnuEdit_; }
    void TrayMenu_Click(const std::string& name) override;
    // The real place becomes wx / wy and the base of the hide zone, its extent kept; nothing
    // is written.
    void Form_Moved(int32_t x, int32_t y) override;
    // A place no longer wholly on a monitor's work area moves onto the nearest one, unwritten.
    void Screens_Changed() override;
    // At a new scale: the window's size and shape, the hide zone's extent and the face follow;
    // the place (top-left, device pixels) stays, nothing is written.
    void Form_ScaleChanged() override;
    // A clock hidden by "Quenby " comes back; one hidden under the pointer stays hidden.
    void Form_ShowAsked() override;
    void Command1_Click() override { F3_.ok(); }
    void Command2_Click() override { F3_.cancel(); }
    void F3_CloseBox() override { F3_.closeBox(); }

    // The unload event: Cancel is neither read nor set.
    void Form_Unload(int16_t& cancel);

    // ---- menu commands ----
    // Raises the Click of the named item; items without a command do nothing.
    void menuClick(const std::string& name);
    void seh_Click();
    void mini_Click();
    void ts_Click();
    void ta_Click() { F3_.open(); }
    void exi_Click();  // ends the program: never returns

    // The alarm check (a public procedure of the window).
    void taa() { F3_.taa(st_); }

    // ---- for tests and tools ----
    const ClockState& state() const { return s_; }
    const Surfaces& surfaces() const { return surfaces_; }
    const MenuItem& mnuEdit() const { return mnuEdit_; }
    const AlarmDialog& F3() const { return F3_; }
    const SYSTEMTIME& st() const { return st_; }

private:
    MenuItem& menuItem(const std::string& name);
    void popup(int flags);
    // Puts the window at the nearest place wholly on a monitor, when it is not on one.
    void keepOnScreen();
    // The window's size and elliptic region at the surfaces' scale.
    void sizeAndShape();

    Platform& p_;
    ClockState s_;
    SYSTEMTIME st_;   // the shared local-time record
    POINT pt_;        // the shared pointer position, used by the tick alone
    HICON icon_ = 0;  // the window's icon, icon resource 101
    HWND hwnd_ = 0;
    Surfaces surfaces_;
    MenuItem mnuEdit_;
    AlarmDialog F3_;
    // True while the tick's own face drawing yields: a tick nested there does not run the
    // minute or second step again for what the outer step is about to draw.
    bool tickDrawing_ = false;
    // Set once startup has given the hide zone its base: real places are taken from then on.
    bool placed_ = false;
};

}  // namespace tw
