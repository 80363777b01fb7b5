// Files by their wide names under Wine: the profile functions with a wide path write the same
// bytes as the A functions, in folders whose names the ANSI code page cannot spell; the probes,
// new folders and the seed copy of the settings file's place.
#include "platform/win32/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

#include <shellapi.h>
#include <winver.h>

namespace tw_win32::test {
namespace {

// "Uhr 日本 é": spaces, characters outside any single-byte code page and one inside 1252.
const std::string kWideName = "Uhr \xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9";

struct TempDir {
    std::string path;
    TempDir() {
        wchar_t base[MAX_PATH];
        ::GetTempPathW(MAX_PATH, base);
        path = narrow(base) + "tarnwell-files-" + std::to_string(::GetCurrentProcessId()) + "-" +
               std::to_string(::GetTickCount64());
        ::CreateDirectoryW(widen(path).c_str(), nullptr);
    }
    ~TempDir() {
        SHFILEOPSTRUCTW op{};
        std::wstring from = widen(path) + L'\0';
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        ::SHFileOperationW(&op);
    }
};

std::optional<std::string> bytesOf(const std::string& path) {
    const HANDLE f =
        ::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string out;
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    ::CloseHandle(f);
    return out;
}

void putBytes(const std::string& path, const std::string& data) {
    const HANDLE f = ::CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD n = 0;
    ::WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
    ::CloseHandle(f);
}

TEST(WideProfile, WritesTheBytesTheAFunctionsWriteInAnyFolder) {
    struct Case {
        const char* what;
        std::optional<std::string> before;  // the file's bytes before the write
    } cases[] = {
        {"no file yet", std::nullopt},
        {"an ANSI file with CR LF", std::string("[wx]\r\nwx=10\r\n[timer]\r\nct1=07\r\n")},
        {"a file with a UTF-16 byte order mark", std::string("\xFF\xFE[\0w\0x\0]\0\r\0\n\0", 14)},
    };
    TempDir tmp;
    const std::string ansiFolder = tmp.path + "\\plain", wideFolder = tmp.path + "\\" + kWideName;
    ASSERT_TRUE(createFolders(ansiFolder));
    ASSERT_TRUE(createFolders(wideFolder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = ansiFolder + "\\tarnwell.ini", w = wideFolder + "\\tarnwell.ini";
        ::DeleteFileW(widen(a).c_str());
        ::DeleteFileW(widen(w).c_str());
        if (c.before) {
            putBytes(a, *c.before);
            putBytes(w, *c.before);
        }
        // The reference: the A functions on a path that the code page can spell.
        ASSERT_TRUE(::WritePrivateProfileStringA("wx", "wx", "-120", a.c_str()));
        ASSERT_TRUE(::WritePrivateProfileStringA("timer", "ct2", "caf\xE9", a.c_str()));
        ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, a.c_str());
        ASSERT_TRUE(writeProfileString("wx", "wx", "-120", w));
        ASSERT_TRUE(writeProfileString("timer", "ct2", "caf\xE9", w));
        ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, widen(w).c_str());
        const auto want = bytesOf(a), got = bytesOf(w);
        ASSERT_TRUE(want.has_value());
        ASSERT_TRUE(got.has_value()) << "nothing written in " << kWideName;
        EXPECT_EQ(*got, *want);
        EXPECT_EQ(profileInt("wx", "wx", 50, w), -120);
        EXPECT_EQ(profileInt("wy", "wy", 50, w), 50);
    }
}

TEST(WideFiles, ProbesFoldersAndTheSeedCopy) {
    TempDir tmp;
    const std::string folder = tmp.path + "\\" + kWideName + "\\deeper";
    EXPECT_FALSE(folderWritable(folder));  // not there yet
    ASSERT_TRUE(createFolders(folder));
    EXPECT_TRUE(createFolders(folder));  // already there
    EXPECT_TRUE(folderWritable(folder));
    const std::string seed = folder + "\\seed.ini", copy = folder + "\\copy.ini";
    EXPECT_FALSE(fileExists(seed));
    EXPECT_FALSE(fileExists(folder));  // a folder is not a file
    putBytes(seed, "[seh]\r\nseh=-1\r\n");
    EXPECT_TRUE(fileExists(seed));
    EXPECT_TRUE(fileWritable(seed));
    ::SetFileAttributesW(widen(seed).c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(fileWritable(seed));
    ASSERT_TRUE(copyNewFile(seed, copy));
    EXPECT_EQ(bytesOf(copy), "[seh]\r\nseh=-1\r\n");
    EXPECT_TRUE(fileWritable(copy));        // the copy of a read-only seed can be written
    EXPECT_FALSE(copyNewFile(seed, copy));  // an existing file is kept
    ::SetFileAttributesW(widen(seed).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WideFiles, TheUsersFolderIsTarnwellInRoamingAppData) {
    const std::string folder = userSettingsFolder();
    ASSERT_GT(folder.size(), 9u);
    EXPECT_EQ(folder.substr(folder.size() - 9), "\\tarnwell");
    wchar_t appData[MAX_PATH] = {};
    ASSERT_GT(::GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH), 0u);
    EXPECT_EQ(folder, narrow(appData) + "\\tarnwell");
}

// The version information of the program's resources (linked into this test as into tarnwell.exe).
TEST(VersionInfo, NamesTheProductAndTheCompany) {
    wchar_t exe[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(exe, &ignored);
    ASSERT_GT(size, 0u);
    std::string info(size, '\0');
    ASSERT_TRUE(::GetFileVersionInfoW(exe, 0, size, info.data()));
    auto value = [&](const wchar_t* name) {
        void* text = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!::VerQueryValueW(info.data(), path.c_str(), &text, &length) || length == 0) return std::string();
        return narrow(static_cast<const wchar_t*>(text));
    };
    EXPECT_EQ(value(L"ProductName"), "tarnwell");
    EXPECT_EQ(value(L"CompanyName"), "tarnwell developers");
    EXPECT_EQ(value(L"OriginalFilename"), "tarnwell.exe");
    EXPECT_NE(value(L"LegalCopyright").find("tarnwell developers"), std::string::npos);
}

}  // namespace
}  // namespace tw_win32::test
