// The alarm dialog F3 on Windows: a modeless window owned by the clock window, built from the
// layout table (platform/dialog.h), whose controls show the core's alarm table and write the
// user's edits straight into it. Its buttons and close box are reported to the core, which
// decides.
#pragma once

#include <array>
#include <vector>

#include "platform/dialog.h"
#include "platform/win32/handles.h"
#include "platform/win32/windows_api.h"

namespace tw_win32 {

using tw::ControlKind;
using tw::DialogControl;
using tw::Role;

struct PlacedControl {
    const DialogControl* control;
    RECT rect;  // pixels in the dialog's client area
};

// The table's controls in tab index order (the order to create them in, so that Tab follows
// the tab index), all as children of the dialog: those of a frame are placed from its corner.
// At `twipsPerPixelX` and `twipsPerPixelY` (15 at 96 dots per inch).
std::vector<PlacedControl> layoutAlarmDialog(double twipsPerPixelX, double twipsPerPixelY);

// The client area, 218 x 338 pixels at 15 twips to the pixel.
SIZE alarmDialogClientSize(double twipsPerPixelX, double twipsPerPixelY);

class AlarmDialogView {
public:
    AlarmDialogView() = default;
    ~AlarmDialogView() { destroy(); }
    AlarmDialogView(const AlarmDialogView&) = delete;
    AlarmDialogView& operator=(const AlarmDialogView&) = delete;

    // Creates the dialog hidden, owned by `owner`, its controls showing `fields`. False, with
    // nothing left behind, when Windows refuses the window.
    bool create(HINSTANCE instance, HWND owner, tw::AlarmFields& fields, tw::FormEvents& events, double twipsPerPixelX,
                double twipsPerPixelY);
    // Shows and activates it; the first time after creation "cancel" has the focus.
    void show();
    void hide();
    // The core changed the fields: the controls show them again.
    void reload();
    // Destroys the window and its controls (a no-op when there is none).
    void destroy();

    HWND hwnd() const { return hwnd_; }
    // The control that stands for `role` (of alarm slot `slot` for the table's controls).
    HWND control(Role role, size_t slot = 0) const;
    // Keyboard navigation between the controls (Tab, Shift+Tab, Enter, Space) for a message
    // taken from the queue; true when it was handled and must not be dispatched.
    bool handleDialogMessage(MSG& msg);

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void onCommand(WORD id, WORD code, HWND control);
    void onActivate(bool active);
    void onCheckClicked(size_t slot);
    void onTextChanged(HWND control);
    void createControls(HINSTANCE instance, double twipsPerPixelX, double twipsPerPixelY);

    HWND hwnd_ = nullptr;
    tw::AlarmFields* fields_ = nullptr;
    tw::FormEvents* events_ = nullptr;
    Font font_;
    std::array<HWND, tw::kAlarmSlots> checks_{}, hours_{}, minutes_{};
    HWND ok_ = nullptr, cancel_ = nullptr;
    HWND focus_ = nullptr;  // the control that had the focus when the dialog was last active
    bool loading_ = false;  // the controls are being filled from the fields: no edit to report
};

}  // namespace tw_win32
