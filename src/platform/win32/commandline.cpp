// The command line on Windows: the texts go to the console the program was started from (or
// to its redirected output), else to a message box; the start with Windows is the value
// "tarnwell" under HKCU\Software\Microsoft\Windows\CurrentVersion\Run.
#include "platform/commandline.h"

#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

#include <shellapi.h>

namespace tw {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"tarnwell";

// Writes the text to the standard output or error when it has one (a console or a redirected
// file or pipe), else to the console of the parent process. False when there is neither.
bool writeOut(const std::string& text, bool error) {
    HANDLE out = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return false;
        out = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) return false;
    }
    DWORD mode = 0, written = 0;
    if (::GetConsoleMode(out, &mode)) {
        // A console takes any character; its lines end in CR LF.
        std::wstring wide;
        for (const wchar_t c : tw_win32::widen(text)) {
            if (c == L'\n') wide += L'\r';
            wide += c;
        }
        return ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }
    return ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}

void say(const std::string& text, bool error = false) {
    if (!writeOut(text, error))
        ::MessageBoxW(nullptr, tw_win32::widen(text).c_str(), L"tarnwell",
                      MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

std::wstring runningProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) return path.substr(0, n);
        path.resize(path.size() * 2);
    }
}

std::string errorText(LSTATUS code) {
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = text != nullptr ? tw_win32::narrow(text) : "error " + std::to_string(code);
    if (text != nullptr) ::LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

int carryOutCommandLine(const CommandLine& command) {
    using Kind = CommandLine::Kind;
    const std::string place = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run, value tarnwell";
    switch (command.kind) {
        case Kind::Run: return 0;
        case Kind::Help: say(helpText(place)); return 0;
        case Kind::Version: say(versionText() + "\n"); return 0;
        case Kind::AutostartOn: {
            // Quoted, so that a path with spaces is one program.
            const std::wstring value = L"\"" + runningProgram() + L"\"";
            const LSTATUS status = ::RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, REG_SZ, value.c_str(),
                                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
            if (status != ERROR_SUCCESS) {
                say("tarnwell: cannot set the start with Windows: " + errorText(status) + "\n", true);
                return 1;
            }
            say("tarnwell starts with Windows: " + tw_win32::narrow(value) + "\n");
            return 0;
        }
        case Kind::AutostartOff: {
            const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValue);
            if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) {
                say("tarnwell was not set to start with Windows\n");
                return 0;
            }
            if (status != ERROR_SUCCESS) {
                say("tarnwell: cannot remove the start with Windows: " + errorText(status) + "\n", true);
                return 1;
            }
            say("tarnwell no longer starts with Windows\n");
            return 0;
        }
        case Kind::Error: say(command.message + "\n", true); return kUsageErrorStatus;
    }
    return kUsageErrorStatus;
}

// The arguments after the program's name, as Windows splits the command line.
std::vector<std::string> commandLineArguments() {
    int n = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::string> args;
    for (int i = 1; argv != nullptr && i < n; ++i) args.push_back(tw_win32::narrow(argv[i]));
    ::LocalFree(argv);
    return args;
}

}  // namespace tw
