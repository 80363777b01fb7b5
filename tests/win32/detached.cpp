// Starts a program the way Explorer, a deployment tool or a script host starts it: no console
// and no standard handles, from a parent that has no console either. Waits for it to end and
// exits with its status; after the deadline it ends the program and exits with 124.
//   detached.exe SECONDS PROGRAM [ARGUMENTS...]
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3) return 2;
    const DWORD seconds = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
    std::wstring command = quoted(argv[2]);
    for (int i = 3; i < argc; ++i) command += L" " + quoted(argv[i]);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;  // all three null: no standard handles at all
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si,
                          &pi))
        return 3;
    ::CloseHandle(pi.hThread);
    DWORD status = 124;
    if (::WaitForSingleObject(pi.hProcess, seconds * 1000) == WAIT_OBJECT_0) ::GetExitCodeProcess(pi.hProcess, &status);
    else ::TerminateProcess(pi.hProcess, 124);
    ::CloseHandle(pi.hProcess);
    return static_cast<int>(status);
}
