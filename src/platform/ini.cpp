// The INI engine behind the settings file where the Windows profile functions are missing: it
// reads a value as GetPrivateProfileIntA does, edits the file as WritePrivateProfileStringA does
// while keeping every other line byte for byte, and replaces the file atomically.
#include "platform/ini.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tw::ini {
namespace {

constexpr std::string_view kBlanks = " \t\v\f\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kNewLine = "\r\n";

std::string_view trim(std::string_view s) {
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// The caller's strings reach the Windows functions as C strings, so they end at a NUL.
std::string_view asCString(const std::string& s) { return std::string_view(s.c_str()); }

// A ';' line is no kind of its own: no name that the program uses starts with ';', so such a
// comment is never found, and the Windows functions treat it the same way.
enum class Kind { blank, header, key, other };

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end) its line break.
struct Line {
    Kind kind;
    std::string_view name;   // section name of a header, key name of a key line; trimmed
    std::string_view value;  // value text of a key line; trimmed
    size_t begin, contentEnd, end;
};

Line classify(std::string_view text, size_t begin, size_t contentEnd, size_t end) {
    Line line{Kind::other, {}, {}, begin, contentEnd, end};
    const std::string_view content = trim(text.substr(begin, contentEnd - begin));
    const size_t close = content.find(']');
    const size_t equals = content.find('=');
    if (content.empty()) {
        line.kind = Kind::blank;
    } else if (content.front() == '[' && close != std::string_view::npos) {
        // Anything after the closing bracket is ignored, as Windows does.
        line.kind = Kind::header;
        line.name = trim(content.substr(1, close - 1));
    } else if (equals != std::string_view::npos) {
        line.kind = Kind::key;
        line.name = trim(content.substr(0, equals));
        line.value = trim(content.substr(equals + 1));
    }
    return line;
}

// A line ends at CR LF, LF or a lone CR. A UTF-8 byte order mark before the first line is
// skipped but stays in the file.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t begin = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (begin < text.size()) {
        const size_t brk = text.find_first_of("\r\n", begin);
        size_t contentEnd = text.size();
        size_t end = text.size();
        if (brk != std::string_view::npos) {
            contentEnd = brk;
            end = brk + (text.compare(brk, 2, kNewLine) == 0 ? 2 : 1);
        }
        lines.push_back(classify(text, begin, contentEnd, end));
        begin = end;
    }
    return lines;
}

// The lines of one section after its header. The lines before the first header form the
// unnamed section, found under the empty name; since it always comes first, a "[]" header
// further down is never reached.
struct Section {
    std::optional<size_t> header;
    size_t first, last;
};

std::optional<Section> findSection(const std::vector<Line>& lines, std::string_view name) {
    std::optional<size_t> header;
    size_t first = 0;
    for (size_t i = 0; i <= lines.size(); ++i) {
        if (i < lines.size() && lines[i].kind != Kind::header) continue;
        // Only the first section of that name counts; later ones with the same name are unseen.
        if (header ? sameName(lines[*header].name, name) : name.empty()) return Section{header, first, i};
        header = i;
        first = i + 1;
    }
    return std::nullopt;
}

std::optional<size_t> findKey(const std::vector<Line>& lines, const Section& section, std::string_view key) {
    for (size_t i = section.first; i < section.last; ++i)
        if (lines[i].kind == Kind::key && sameName(lines[i].name, key)) return i;
    return std::nullopt;
}

// One pair of matching single or double quotes around the value is dropped.
std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// The integer reading of the Windows functions: leading control characters and blanks
// skipped, an optional sign, then the lower-case prefix 0x, 0o or 0b for base 16, 8 or 2
// (decimal otherwise, so "07" is 7), digits up to the first that does not belong, the value
// taken modulo 2^32. A text without digits reads 0.
int32_t parseInteger(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] != '\0' && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    uint32_t base = 10;
    if (i + 1 < s.size() && s[i] == '0') {
        const char p = s[i + 1];
        base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    uint32_t value = 0;
    for (; i < s.size(); ++i) {
        const int d = digitValue(s[i]);
        if (d >= static_cast<int>(base)) break;
        value = value * base + static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

bool readAll(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    text = std::move(buffer).str();
    return true;
}

// Names that could not be read back as the same section or key: a ']' would end the header
// early, a '=' would split the key, a line break would start a new line.
bool writableName(std::string_view name) { return name.find_first_of("]=\r\n") == std::string_view::npos; }

// The file's text with the key set to the value.
std::string withValue(const std::string& text, std::string_view sectionName, std::string_view key,
                      std::string_view value) {
    const std::vector<Line> lines = splitLines(text);
    const std::optional<Section> section = findSection(lines, sectionName);
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    if (!section) {
        std::string out = text;
        if (!lines.empty() && lines.back().end == lines.back().contentEnd &&
            lines.back().contentEnd > lines.back().begin)
            out += kNewLine;
        return out + "[" + std::string(sectionName) + "]\r\n" + keyLine + "\r\n";
    }
    if (const std::optional<size_t> found = findKey(lines, *section, key)) {
        // In place: the key keeps its spelling, the line keeps its line break.
        const Line& line = lines[*found];
        return text.substr(0, line.begin) + std::string(line.name) + "=" + std::string(value) +
               text.substr(line.contentEnd);
    }
    // A new key follows the section's last line that is not blank, so that blank lines before
    // the next header stay where they are.
    std::optional<size_t> after = section->header;
    for (size_t i = section->first; i < section->last; ++i)
        if (lines[i].kind != Kind::blank) after = i;
    if (!after) {
        const size_t at = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
        return text.substr(0, at) + keyLine + "\r\n" + text.substr(at);
    }
    const Line& line = lines[*after];
    const std::string breakFirst = line.end == line.contentEnd ? std::string(kNewLine) : std::string();
    return text.substr(0, line.end) + breakFirst + keyLine + "\r\n" + text.substr(line.end);
}

std::atomic<unsigned> temporaryCounter{0};

#ifdef _WIN32

bool replaceFile(const std::string& path, std::string_view data) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A read-only file refuses the write, as it does for the Windows functions.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = path + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(temporaryCounter++);
        file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    while (ok && !data.empty()) {
        const DWORD chunk = data.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(data.size());
        DWORD written = 0;
        ok = WriteFile(file, data.data(), chunk, &written, nullptr) != 0 && written > 0;
        data.remove_prefix(written);
    }
    ok = ok && FlushFileBuffers(file) != 0;
    ok = CloseHandle(file) != 0 && ok;
    ok = ok && MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) DeleteFileA(temporary.c_str());
    return ok;
}

#else

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced does not undo the write.
void syncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

bool replaceFile(const std::string& path, std::string_view data) {
    struct stat old {};
    const bool existed = ::stat(path.c_str(), &old) == 0;
    // The rename would replace a file that its mode keeps from being written; the check is for
    // the effective user, who does the writing.
    if (existed && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(temporaryCounter++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // The replacement keeps the old file's mode; where that fails it keeps the usual mode.
    if (existed) (void)::fchmod(fd, old.st_mode & 07777);
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

#endif

}  // namespace

int32_t getInt(const std::string& section, const std::string& key, int32_t def, const std::string& path) {
    std::string text;
    if (!readAll(std::string(asCString(path)), text)) return def;
    const std::vector<Line> lines = splitLines(text);
    const std::optional<Section> found = findSection(lines, trim(asCString(section)));
    if (!found) return def;
    const std::optional<size_t> line = findKey(lines, *found, trim(asCString(key)));
    if (!line) return def;
    const std::string_view value = unquote(lines[*line].value);
    return value.empty() ? def : parseInteger(value);
}

bool writeString(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& path) {
    const std::string_view sectionName = asCString(section);
    const std::string_view keyName = asCString(key);
    if (!writableName(sectionName) || !writableName(keyName)) return false;
    // Windows writes a value holding a line break raw, so that whatever follows the break
    // becomes lines of its own (a "[wx]" in a typed text would start a section). Here the
    // value ends at its first line break: the key reads back as it would on Windows, and
    // nothing else in the file changes.
    std::string_view text = asCString(value);
    text = text.substr(0, text.find_first_of("\r\n"));

    const std::string file(asCString(path));
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    std::string old;
    const bool existed = std::filesystem::exists(status);
    if (existed && (!std::filesystem::is_regular_file(status) || !readAll(file, old))) return false;
    if (!existed && status.type() != std::filesystem::file_type::not_found) return false;
    const std::string updated = withValue(old, trim(sectionName), trim(keyName), text);
    // The same text again: nothing to replace.
    if (existed && updated == old) return true;
    return replaceFile(file, updated);
}

}  // namespace tw::ini
