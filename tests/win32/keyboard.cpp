// A keyboard in another program, for the tests of the clock's raw input: the keys it presses
// reach the clock only as the system's input, not as its own program's. It reads commands from
// its standard input, one a line, and answers each with a line once the system has it:
//   down VK    presses the key with virtual key VK (decimal)
//   up VK      releases it
// The answer is "ok", or "refused" when the system did not take the key, or "?" for a line it
// does not know. It ends with its input. Its own window, "the user's window", has the foreground
// meanwhile, as the window the user types in has it: the keys go there.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
    const HWND window = ::CreateWindowExW(0, L"EDIT", L"the user's window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300,
                                          200, 100, nullptr, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(window);
    std::printf("%s\n", window != nullptr && ::GetForegroundWindow() == window ? "ready" : "no foreground");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        char action[8] = {};
        unsigned vk = 0;
        const char* answer = "?";
        if (std::sscanf(line, "%7s %u", action, &vk) == 2 &&
            (std::strcmp(action, "down") == 0 || std::strcmp(action, "up") == 0)) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = static_cast<WORD>(vk);
            in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
            in.ki.dwFlags = std::strcmp(action, "up") == 0 ? KEYEVENTF_KEYUP : 0;
            answer = ::SendInput(1, &in, sizeof in) == 1 ? "ok" : "refused";
        }
        std::printf("%s\n", answer);
        std::fflush(stdout);
    }
    return 0;
}
