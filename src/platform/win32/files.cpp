// Files by their wide names; see files.h.
#include "platform/win32/files.h"

#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace tw_win32 {

std::string userSettingsFolder() {
    PWSTR folder = nullptr;
    std::string path;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)) &&
        folder != nullptr && folder[0] != L'\0') {
        path = narrow(folder);
        // A drive's root already ends in a backslash; a second one is not added.
        if (path.back() != '\\') path += '\\';
        path += "tarnwell";
    }
    ::CoTaskMemFree(folder);
    return path;
}

// A folder of that name does not count, and a path whose attributes cannot be read is reported as
// absent.
bool fileExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool fileWritable(const std::string& path) {
    // The read-only attribute refuses every write (an administrator could open the file still).
    const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
    const DWORD refusing = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & refusing) != 0) return false;
    // Sharing everything lets the open succeed beside handles that other programs hold, unless one
    // of them denies writing.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // OPEN_EXISTING neither creates nor empties the file, so the test leaves its contents as they
    // were.
    const HANDLE file = ::CreateFileW(widen(path).c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

bool folderWritable(const std::string& folder) {
    std::wstring probe = widen(folder);
    if (probe.empty() || probe.back() != L'\\') probe += L'\\';
    // The process id keeps two running instances from colliding on one name: process 1234 tries
    // tarnwell-1234.probe.
    probe += L"tarnwell-" + std::to_wstring(::GetCurrentProcessId()) + L".probe";
    // CREATE_NEW fails on an existing file instead of overwriting it, and closing the handle
    // deletes the probe.
    const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

bool createFolders(const std::string& folder) {
    const std::wstring wide = widen(folder);
    // The shell function wants a full path; a relative one fails and gives false.
    const int result = ::SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr);
    if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS && result != ERROR_FILE_EXISTS) return false;
    // The "exists" codes can also mean that a file has this name, so the attributes decide whether
    // it is a folder.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool copyNewFile(const std::string& from, const std::string& to) {
    const std::wstring target = widen(to);
    // TRUE makes the copy fail when the target exists, so settings already there are never
    // replaced.
    if (!::CopyFileW(widen(from).c_str(), target.c_str(), TRUE)) return false;
    // The copy takes the source's attributes: a read-only seed must not make a read-only file.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    // Just the read-only bit is cleared; the other copied attributes stay.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        ::SetFileAttributesW(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    return true;
}

int32_t profileInt(const char* section, const char* key, int32_t def, const std::string& path) {
    // The function returns an unsigned number; the cast brings a stored -5 back as -5.
    return static_cast<int32_t>(
        ::GetPrivateProfileIntW(ansiToWide(section).c_str(), ansiToWide(key).c_str(), def, widen(path).c_str()));
}

std::string profileString(const char* section, const char* key, const char* def, const std::string& path) {
    const std::wstring s = ansiToWide(section), k = ansiToWide(key), d = ansiToWide(def), p = widen(path);
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD n = ::GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()), p.c_str());
        // A value that filled the buffer may have been cut: read again with room to spare.
        if (n + 1 < value.size() || value.size() >= (1u << 20)) {
            // Drops the unused rest of the buffer, which would otherwise stay in the string as
            // null characters.
            value.resize(n);
            break;
        }
        value.resize(value.size() * 4);
    }
    // Back to the ANSI code page by way of UTF-8, so the value is not in the encoding that the
    // paths use.
    return utf8ToAnsi(narrow(value));
}

bool writeProfileString(const char* section, const char* key, const char* value, const std::string& path) {
    // The value passed is never a null pointer, so an empty text stores an empty value and does
    // not remove the key.
    return ::WritePrivateProfileStringW(ansiToWide(section).c_str(), ansiToWide(key).c_str(), ansiToWide(value).c_str(),
                                        widen(path).c_str()) != 0;
}

}  // namespace tw_win32
