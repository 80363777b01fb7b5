// Conversions by MultiByteToWideChar and WideCharToMultiByte, with explicit lengths.
#include "platform/win32/text.h"

#include "platform/win32/windows_api.h"

namespace tw_win32 {

namespace {

// Both helpers call the API twice, first with no buffer to learn the length, then to fill a string
// of exactly that size. The public conversions all run through this pair, with UTF-16 as the
// middle form between UTF-8 and ANSI.
std::wstring toWide(const std::string& text, UINT codePage) {
    // The API rejects a length of zero, so empty text returns early.
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // A failed sizing call gives 0, so the caller gets an empty string, not an error.
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string fromWide(const std::wstring& text, UINT codePage) {
    if (text.empty()) return {};
    const int n =
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::wstring widen(const std::string& utf8) { return toWide(utf8, CP_UTF8); }
std::string narrow(const std::wstring& wide) { return fromWide(wide, CP_UTF8); }
std::string utf8ToAnsi(const std::string& utf8) { return fromWide(toWide(utf8, CP_UTF8), CP_ACP); }
std::string ansiToUtf8(const std::string& ansi) { return fromWide(toWide(ansi, CP_ACP), CP_UTF8); }
std::wstring ansiToWide(const std::string& ansi) { return toWide(ansi, CP_ACP); }

std::string folderOf(const std::string& path) {
    // A byte search suits UTF-8, where no multi-byte character contains the backslash byte; some
    // ANSI code pages break that rule.
    const size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos) return {};
    std::string folder = path.substr(0, cut);
    // For C:\tarnwell.exe, cut is 2, which leaves "C:" without a backslash.
    if (folder.find('\\') == std::string::npos) folder += '\\';  // "C:" is the drive's current folder
    return folder;
}

}  // namespace tw_win32
