// The clock window at its monitor's dots per inch: per-monitor aware (the manifest), so that the
// window, the pointer and the places are physical pixels; the scale that the core draws at, the
// re-rendering when the window goes onto a monitor of another DPI, and the icons at the size
// that fits. Windows before 10 (1607) have no per-window DPI: the system's holds there.
#include "platform/win32/platform.h"

namespace tw_win32 {

namespace {

constexpr UINT kBaseDpi = 96;

// A function of user32 that older systems lack, looked up once.
template <typename F>
F user32Function(const char* name) {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 == nullptr ? nullptr : reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

UINT systemDpi() {
    const WindowDc screen(nullptr);
    const int dpi = ::GetDeviceCaps(screen.get(), LOGPIXELSX);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

UINT windowDpi(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
    const UINT dpi = getDpiForWindow != nullptr && hwnd != nullptr ? getDpiForWindow(hwnd) : 0;
    return dpi != 0 ? dpi : systemDpi();
}

int smallIconSize(UINT dpi) {
    using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
    static const auto forDpi = user32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    const int size = forDpi != nullptr ? forDpi(SM_CXSMICON, dpi) : ::GetSystemMetrics(SM_CXSMICON);
    return size > 0 ? size : 16;
}

void Win32Platform::takeDpi(UINT dpi) {
    dpi_ = dpi != 0 ? dpi : kBaseDpi;
    // Twips follow the window's dots per inch: 15 to the pixel at 96.
    twipsPerPixelX_ = twipsPerPixelY_ = 1440.0 / dpi_;
}

double Win32Platform::FormScale() { return static_cast<double>(dpi_) / kBaseDpi; }

void Win32Platform::onDpiChanged(WPARAM wParam, LPARAM lParam) {
    const UINT dpi = LOWORD(wParam);
    if (dpi == dpi_ || dpi == 0 || lParam == 0) {
        onScreensChanged();
        return;
    }
    takeDpi(dpi);
    // Windows suggests the place and size at the new DPI; the core then sizes, shapes and draws
    // the clock at the new scale, and the zone follows.
    const RECT& r = *reinterpret_cast<const RECT*>(lParam);
    ::SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (events_ != nullptr) events_->Form_ScaleChanged();
    onScreensChanged();
    ticks_.changed();
}

HICON Win32Platform::trayIconFor(HICON icon) {
    // The tray shows small icons: the image of the icon resource that fits the small size best,
    // rather than the large one scaled down by the shell.
    if (icon == nullptr || icon != icon_.get()) return icon;
    if (!smallIcon_) {
        const int size = smallIconSize(systemDpi());
        smallIcon_.reset(static_cast<HICON>(
            ::LoadImageW(instance_, MAKEINTRESOURCEW(iconId_), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    }
    return smallIcon_ ? smallIcon_.get() : icon;
}

}  // namespace tw_win32
