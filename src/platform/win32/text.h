// Text between the core and Windows: the core's strings are UTF-8; the wide functions take
// UTF-16, and the ...A functions the system's ANSI code page. Embedded NULs are kept.
#pragma once

#include <string>

namespace tw_win32 {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);
// UTF-8 to the ANSI code page; characters it lacks become its default character.
std::string utf8ToAnsi(const std::string& utf8);
// ANSI code page text to UTF-8, and to UTF-16.
std::string ansiToUtf8(const std::string& ansi);
std::wstring ansiToWide(const std::string& ansi);

// The folder of a file's full path, without the backslash before the file name, except for a
// drive's root, which keeps it: C:\clock\tarnwell.exe gives C:\clock, and C:\tarnwell.exe C:\.
std::string folderOf(const std::string& path);

}  // namespace tw_win32
