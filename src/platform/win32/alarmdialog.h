// The alarm dialog F3 on Windows: a modeless window owned by the clock window, built from the
// layout table, whose controls show the core's alarm table and write the user's edits straight
// into it. Its buttons and close box are reported to the core, which decides.
#pragma once

#include <array>

#include "platform/win32/dialog_layout.h"
#include "platform/win32/handles.h"

namespace tw_win32 {

class AlarmDialog {
public:
    AlarmDialog() = default;
    ~AlarmDialog() { destroy(); }
    AlarmDialog(const AlarmDialog&) = delete;
    AlarmDialog& operator=(const AlarmDialog&) = delete;

    // Creates the dialog hidden, owned by `owner`, its controls showing `fields`. False, with
    // nothing left behind, when Windows refuses the window.
    bool create(HINSTANCE instance, HWND owner, tw::AlarmFields& fields, tw::FormEvents& events,
                double twipsPerPixelX, double twipsPerPixelY);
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
