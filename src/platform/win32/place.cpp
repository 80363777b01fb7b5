// Where the clock window stands on Windows: the monitors and their work areas, the real place
// reported to the core, the changes of screens, and the one-clock claim on the settings file
// (a named mutex, and a registered message to the clock that holds it).
#include "platform/win32/platform.h"

#include "platform/claimname.h"
#include "platform/win32/text.h"

namespace tw_win32 {

namespace {

constexpr wchar_t kClassName[] = L"tarnwell.Form1";

tw::ScreenRect screenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<tw::Monitor>*>(list)->push_back(
            {screenRect(info.rcMonitor), screenRect(info.rcWork)});
    return TRUE;
}

// The claim's name for a settings file: its full path in capitals (Windows' file names match
// without regard to case), hashed.
std::wstring claimNameOf(const std::string& path) {
    std::wstring wide = widen(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) {
            full = wide;
            break;
        }
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    return widen(tw::claimName(narrow(full)));
}

}  // namespace

std::vector<tw::Monitor> Win32Platform::Monitors() {
    std::vector<tw::Monitor> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, &addMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

void Win32Platform::onWindowPosChanged(const WINDOWPOS& pos) {
    // Only a show or a move counts, and not the moves the user's drag makes.
    if (dragging_ || hwnd_ == nullptr || events_ == nullptr || ::IsWindowVisible(hwnd_) == FALSE) return;
    if ((pos.flags & SWP_NOMOVE) != 0 && (pos.flags & SWP_SHOWWINDOW) == 0) return;
    const RECT r = windowRect();
    if (reportedPlace_ && reportedPlace_->x == r.left && reportedPlace_->y == r.top) return;
    reportedPlace_ = ::POINT{r.left, r.top};
    events_->Form_Moved(r.left, r.top);
}

void Win32Platform::onScreensChanged() {
    if (events_ != nullptr) events_->Screens_Changed();
}

bool Win32Platform::ClaimSettingsFile(const std::string& path) {
    const std::wstring name = claimNameOf(path);
    // The mutex lives as long as a program holds a handle to it: a clock that was killed
    // leaves nothing behind. "Local\\": one clock per settings file and session.
    KernelObject mutex(::CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str()));
    if (!mutex) return true;  // no claim to be had: the clock runs unguarded
    if (::GetLastError() == ERROR_ALREADY_EXISTS) return false;
    claim_ = std::move(mutex);
    showMessage_ = ::RegisterWindowMessageW((name + L".show").c_str());
    return true;
}

void Win32Platform::SignalRunningClock(const std::string& path) {
    const UINT message = ::RegisterWindowMessageW((claimNameOf(path) + L".show").c_str());
    if (message == 0) return;
    // Every clock window hears it; only the one that holds this settings file knows it.
    for (HWND w = nullptr; (w = ::FindWindowExW(nullptr, w, kClassName, nullptr)) != nullptr;)
        if (w != hwnd_) ::PostMessageW(w, message, 0, 0);
}

}  // namespace tw_win32
