// Keeps Wine's desktop for the whole test run (scripts/wine-ctest): Wine ends its desktop
// process a few seconds after the last program that uses the desktop has gone, and the next
// test's window then waits for a new one, which also keeps that test's output pipe open. This
// program uses the desktop and waits until the server ends it.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ::GetDesktopWindow();
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    return 0;
}
