// The alarm dialog's window, its controls and their messages.
#include "platform/win32/alarmdialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/convert.h"
#include "platform/win32/text.h"

namespace tw_win32 {

namespace {

constexpr wchar_t kClassName[] = L"tarnwell.TimerSetting";
// Fixed border and a close box. Not WS_CLIPCHILDREN: the frames draw no interior, the dialog does.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// Control ids: none is IDOK or IDCANCEL, which the dialog keys Enter and Esc send.
constexpr WORD kCheckId = 100, kHourId = 110, kMinuteId = 120, kOkId = 130, kCancelId = 131, kStaticId = 140;

// Ids of a group are its base plus the slot, so hour slot 1 gets 111; ten slots fit before check
// ids would run into hour ids. A negative slot, for controls outside the slots, counts as 0.
// onCommand tells the controls apart by handle, not by these ids.
WORD controlId(const DialogControl& c) {
    const WORD slot = static_cast<WORD>(c.slot < 0 ? 0 : c.slot);
    switch (c.role) {
        case Role::check: return static_cast<WORD>(kCheckId + slot);
        case Role::hour: return static_cast<WORD>(kHourId + slot);
        case Role::minute: return static_cast<WORD>(kMinuteId + slot);
        case Role::ok: return kOkId;
        case Role::cancel: return kCancelId;
        case Role::none: break;
    }
    return kStaticId;
}

// Check box value 0, 1 (marked) or 2 (dimmed) as the button state.
WPARAM checkState(int16_t value) { return value == 1 ? BST_CHECKED : value == 2 ? BST_INDETERMINATE : BST_UNCHECKED; }

// The buffer has one place more than the reported length for the terminator, then shrinks to the
// count really copied, which leaves the terminator out. An empty control gives an empty string.
std::string windowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return narrow(text);
}

// A window class is registered once per process, so opening the dialog again finds it and succeeds
// without registering a second time.
bool registerClass(HINSTANCE instance, WNDPROC proc) {
    WNDCLASSEXW wc{};
    if (::GetClassInfoExW(instance, kClassName, &wc)) return true;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour passed as a class brush must be its index plus one, since zero would mean no
    // background brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    return ::RegisterClassExW(&wc) != 0;
}

// The classic dialog font at 8 points, for every control: the layout's twips were measured
// for it, so that the auto-sized labels fit the client area.
HFONT dialogFont(HDC screen) {
    LOGFONTW f{};
    // A negative height asks for the character height without internal leading. At 96 dots per
    // inch, 8 points give 8 * 96 / 72, rounded to 11, so the height is -11.
    f.lfHeight = -::MulDiv(8, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfQuality = DEFAULT_QUALITY;
    ::lstrcpynW(f.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
    return ::CreateFontIndirectW(&f);
}

LONG pixels(int twips, double twipsPerPixel) { return tw::twipsToPixels(twips, twipsPerPixel); }

}  // namespace

// Frame-relative positions become dialog-relative here, because the controls are created as
// children of the dialog and not of their frame. At 15 twips per pixel, a control at 150 in a
// frame at 300 starts at pixel 30. Each result points into the static control table, so the loop
// must bind its elements by reference.
std::vector<PlacedControl> layoutAlarmDialog(double twipsPerPixelX, double twipsPerPixelY) {
    std::vector<PlacedControl> placed;
    for (const DialogControl& c : tw::kAlarmDialogControls) {
        int left = c.left, top = c.top;
        if (const DialogControl* f = tw::alarmDialogFrame(c.frame)) {
            left += f->left;
            top += f->top;
        }
        RECT r;
        r.left = pixels(left, twipsPerPixelX);
        r.top = pixels(top, twipsPerPixelY);
        r.right = r.left + pixels(c.width, twipsPerPixelX);
        r.bottom = r.top + pixels(c.height, twipsPerPixelY);
        placed.push_back({&c, r});
    }
    // Windows walks sibling controls in z-order when Tab is pressed, and that follows the order of
    // creation, so the order of this list becomes the tab order.
    std::sort(placed.begin(), placed.end(),
              [](const PlacedControl& a, const PlacedControl& b) { return a.control->tabIndex < b.control->tabIndex; });
    return placed;
}

SIZE alarmDialogClientSize(double twipsPerPixelX, double twipsPerPixelY) {
    return {pixels(tw::kAlarmDialogWidthTwips, twipsPerPixelX), pixels(tw::kAlarmDialogHeightTwips, twipsPerPixelY)};
}

// Replaces any window still open and leaves the new one hidden until show(). Fields and events are
// kept as pointers, so both must outlive the window; they are set before the window is created
// because messages already arrive during creation. Returns false when the class or the window
// cannot be made.
bool AlarmDialogView::create(HINSTANCE instance, HWND owner, tw::AlarmFields& fields, tw::FormEvents& events,
                             double twipsPerPixelX, double twipsPerPixelY) {
    destroy();
    if (!registerClass(instance, &AlarmDialogView::windowProc)) return false;
    fields_ = &fields;
    events_ = &events;
    const SIZE client = alarmDialogClientSize(twipsPerPixelX, twipsPerPixelY);
    // The adjusted rectangle grows outwards from the client area, so its left and top turn
    // negative; the outer size is therefore taken as differences.
    RECT frame{0, 0, client.cx, client.cy};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    // WM_NCCREATE sets hwnd_.
    const std::wstring caption = widen(tw::kAlarmDialogCaption);
    if (::CreateWindowExW(kExStyle, kClassName, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance,
                          this) == nullptr)
        return false;
    // The font must exist before the controls, which are measured with it and then told to use it.
    font_.reset(dialogFont(WindowDc(nullptr).get()));
    createControls(instance, twipsPerPixelX, twipsPerPixelY);
    reload();
    focus_ = cancel_;  // tab index 0 takes the focus when the dialog is first shown
    return true;
}

void AlarmDialogView::createControls(HINSTANCE instance, double twipsPerPixelX, double twipsPerPixelY) {
    WindowDc screen(hwnd_);
    // Captions are measured in the font that the labels will draw with; the device context's
    // default font would give other sizes. Declared after the context, this is destroyed before
    // it.
    const Selection withFont(screen.get(), font_.get());
    std::vector<HWND> frames;
    for (const PlacedControl& placed : layoutAlarmDialog(twipsPerPixelX, twipsPerPixelY)) {
        const DialogControl& c = *placed.control;
        RECT r = placed.rect;
        const std::wstring caption = widen(c.caption);
        const wchar_t* cls = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        DWORD exStyle = 0;
        switch (c.kind) {
            case ControlKind::label: style |= SS_LEFT | SS_NOPREFIX; break;
            // Only the origin comes from the layout; the caption's measured extent replaces the
            // width and height.
            case ControlKind::autoSizedLabel: {
                style |= SS_LEFT | SS_NOPREFIX;
                SIZE extent{};
                ::GetTextExtentPoint32W(screen.get(), caption.c_str(), static_cast<int>(caption.size()), &extent);
                r.right = r.left + extent.cx;
                r.bottom = r.top + extent.cy;
                break;
            }
            case ControlKind::frame: cls = L"BUTTON", style |= BS_GROUPBOX; break;
            // Not an automatic style: a click only notifies the dialog, and onCheckClicked sets
            // the new state. An automatic three-state box would also step through the dimmed
            // state.
            case ControlKind::checkBox: cls = L"BUTTON", style |= BS_3STATE | WS_TABSTOP; break;
            case ControlKind::textBox:
                cls = L"EDIT", style |= ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, exStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::button: cls = L"BUTTON", style |= BS_PUSHBUTTON | WS_TABSTOP; break;
        }
        // For a child window the menu parameter carries the control id.
        const HWND control =
            ::CreateWindowExW(exStyle, cls, caption.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                              hwnd_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(controlId(c))), instance, nullptr);
        // A control that could not be created is left out and its member stays null; the rest of
        // the dialog is still built.
        if (control == nullptr) continue;
        if (font_) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        const auto slot = static_cast<size_t>(c.slot < 0 ? 0 : c.slot);
        switch (c.role) {
            case Role::check: checks_[slot] = control; break;
            case Role::hour: hours_[slot] = control; break;
            case Role::minute: minutes_[slot] = control; break;
            case Role::ok: ok_ = control; break;
            case Role::cancel: cancel_ = control; break;
            case Role::none: break;
        }
        if (c.kind == ControlKind::textBox) ::SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // any length
        // Collected now and lowered after the loop, since controls created later must also end up
        // above the frames.
        if (c.kind == ControlKind::frame) frames.push_back(control);
    }
    // The frames lie beneath everything, so that the labels inside them (the colons) show.
    for (const HWND frame : frames)
        ::SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Becoming active brings WM_ACTIVATE, through which onActivate places the focus. Does nothing
// before create() has made a window.
void AlarmDialogView::show() {
    if (hwnd_ == nullptr) return;
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
}

// The window, its controls and the remembered focus survive, so show() can bring them back without
// create().
void AlarmDialogView::hide() {
    if (hwnd_ != nullptr) ::ShowWindow(hwnd_, SW_HIDE);
}

// Setting an edit control's text sends EN_CHANGE before the call returns. The loading flag makes
// onTextChanged ignore it, so that filling the controls does not write back into the fields being
// read.
void AlarmDialogView::reload() {
    if (hwnd_ == nullptr || fields_ == nullptr) return;
    loading_ = true;
    for (size_t i = 0; i < tw::kAlarmSlots; ++i) {
        ::SendMessageW(checks_[i], BM_SETCHECK, checkState(fields_->check[i]), 0);
        ::SetWindowTextW(hours_[i], widen(fields_->hour[i]).c_str());
        ::SetWindowTextW(minutes_[i], widen(fields_->minute[i]).c_str());
    }
    loading_ = false;
}

// The window goes first because its controls still use the font. Calling this with no window is
// allowed, and create() relies on that.
void AlarmDialogView::destroy() {
    if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);  // WM_NCDESTROY forgets the controls
    font_.reset();
}

// The slot is checked before the role, so even the two buttons give null for a slot out of range;
// for them any valid slot will do.
HWND AlarmDialogView::control(Role role, size_t slot) const {
    if (slot >= tw::kAlarmSlots) return nullptr;
    switch (role) {
        case Role::check: return checks_[slot];
        case Role::hour: return hours_[slot];
        case Role::minute: return minutes_[slot];
        case Role::ok: return ok_;
        case Role::cancel: return cancel_;
        case Role::none: break;
    }
    return nullptr;
}

// True means the message has already been translated and dispatched, so the message loop must not
// dispatch it again. This is what makes Tab and the other dialog keys work in a window that is not
// a system dialog.
bool AlarmDialogView::handleDialogMessage(MSG& msg) {
    return hwnd_ != nullptr && ::IsDialogMessageW(hwnd_, &msg) != FALSE;
}

LRESULT CALLBACK AlarmDialogView::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The object arrives as the creation parameter and is stored with the window, so later
    // messages find it. Messages before this one, and after WM_NCDESTROY has cleared the pointer,
    // get default handling.
    if (msg == WM_NCCREATE) {
        auto* created = reinterpret_cast<AlarmDialogView*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<AlarmDialogView*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->handle(msg, wParam, lParam);
}

LRESULT AlarmDialogView::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Copied because WM_NCDESTROY clears the member, while the default handling below still needs
    // the handle.
    const HWND hwnd = hwnd_;
    switch (msg) {
        case WM_COMMAND: onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); return 0;
        // Not passed on: the default handling would give the focus to the dialog window itself
        // instead of a control.
        case WM_ACTIVATE: onActivate(LOWORD(wParam) != WA_INACTIVE); return 0;
        case WM_CLOSE:
            // The close box: the core unloads the dialog, which destroys this window.
            events_->F3_CloseBox();
            // Default handling would destroy the window by itself, so the message ends here and
            // the core decides.
            return 0;
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            hwnd_ = ok_ = cancel_ = focus_ = nullptr;
            checks_ = hours_ = minutes_ = {};
            break;
        default: break;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Esc arrives as IDCANCEL, an id that no control here has, so it matches no branch and does
// nothing.
void AlarmDialogView::onCommand(WORD id, WORD code, HWND control) {
    if (id == IDOK) {
        // Enter: no button is the default, so it clicks only a button that has the focus.
        const HWND focus = ::GetFocus();
        // The simulated click comes back here as BN_CLICKED from that button and takes one of the
        // branches below.
        if (focus == ok_ || focus == cancel_) ::SendMessageW(focus, BM_CLICK, 0, 0);
        return;
    }
    // Return at once after the event: the core may have unloaded the dialog during the call, which
    // clears the handles compared below.
    if (code == BN_CLICKED && control == ok_) return events_->Command1_Click();
    if (code == BN_CLICKED && control == cancel_) return events_->Command2_Click();
    for (size_t i = 0; i < tw::kAlarmSlots; ++i)
        if (code == BN_CLICKED && control == checks_[i]) return onCheckClicked(i);
    if (code == EN_CHANGE) onTextChanged(control);
}

void AlarmDialogView::onCheckClicked(size_t slot) {
    // As an automatic check box does: a marked box is cleared, any other one marked.
    fields_->check[slot] = static_cast<int16_t>(fields_->check[slot] == 1 ? 0 : 1);
    ::SendMessageW(checks_[slot], BM_SETCHECK, checkState(fields_->check[slot]), 0);
}

// The fields follow the typing, taking the control's whole text at each change without checking
// that it is a number. A control outside the hour and minute boxes matches nothing.
void AlarmDialogView::onTextChanged(HWND control) {
    if (loading_) return;
    for (size_t i = 0; i < tw::kAlarmSlots; ++i) {
        if (control == hours_[i]) fields_->hour[i] = windowText(control);
        if (control == minutes_[i]) fields_->minute[i] = windowText(control);
    }
}

// Windows does not restore the focus inside a window like this one, so it is saved on deactivation
// and given back on activation, with the cancel button as the fallback.
void AlarmDialogView::onActivate(bool active) {
    if (active) {
        ::SetFocus(focus_ != nullptr ? focus_ : cancel_);
        return;
    }
    const HWND focus = ::GetFocus();
    // A focus outside the dialog's controls, or none at all, leaves the remembered control as it
    // was.
    if (focus != nullptr && ::IsChild(hwnd_, focus)) focus_ = focus;
}

}  // namespace tw_win32
