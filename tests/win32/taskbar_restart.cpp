// What a restarted taskbar does to a running clock, for the end-to-end test of its tray icon:
//   taskbar_restart forget     the shell loses the clock's icon (window "tarnwell.Form1", id 1)
//   taskbar_restart announce   the shell broadcasts TaskbarCreated to every top-level window
// Exit status 0 when done, 1 when there is no clock window or the icon was not there to lose.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    if (std::wcscmp(argv[1], L"announce") == 0) {
        // As the shell does: a notification to all, which no hung window holds up.
        return ::SendNotifyMessageW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0) ? 0 : 1;
    }
    if (std::wcscmp(argv[1], L"forget") != 0) return 2;
    const HWND clock = ::FindWindowW(L"tarnwell.Form1", nullptr);
    if (clock == nullptr) return 1;
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V1_SIZE;
    data.hWnd = clock;
    data.uID = 1;
    return ::Shell_NotifyIconW(NIM_DELETE, &data) ? 0 : 1;
}
