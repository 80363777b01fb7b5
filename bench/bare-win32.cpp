// A bare Win32 window for bench/compare: an 88 x 88 borderless topmost tool window cut to a
// disc that paints it once and then only waits for messages, as an idle window does. What the
// system (under Wine: Wine and its server) costs before the clock does anything. Like a button
// it holds the mouse capture while the left button is down on it. Given a period, it also runs a
// timer that does nothing: the floor of a program that wakes that often.
#include <windows.h>

namespace {

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = ::BeginPaint(hwnd, &ps);
            ::FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
            ::EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN: ::SetCapture(hwnd); return 0;
        case WM_LBUTTONUP: ::ReleaseCapture(); return 0;
        case WM_DESTROY: ::PostQuitMessage(0); return 0;
        default: return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR commandLine, int /*show*/) {
    // "X Y [MS]": the place on the screen (300, 100 when not given) and the timer's period.
    int x = 300, y = 100;
    long period = 0;
    if (commandLine != nullptr && commandLine[0] != '\0') {
        char* end = nullptr;
        x = static_cast<int>(::strtol(commandLine, &end, 10));
        y = static_cast<int>(::strtol(end, &end, 10));
        period = ::strtol(end, nullptr, 10);
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow;
    wc.lpszClassName = L"tarnwell.bare";
    if (::RegisterClassExW(&wc) == 0) return 1;
    const HWND hwnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, wc.lpszClassName, L"tarnwell-bare-win32",
                                        WS_POPUP, x, y, 88, 88, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return 1;
    ::SetWindowRgn(hwnd, ::CreateEllipticRgn(1, 1, 88, 88), TRUE);
    ::ShowWindow(hwnd, SW_SHOWNA);
    if (period > 0) ::SetTimer(hwnd, 1, static_cast<UINT>(period), nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
