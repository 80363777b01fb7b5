// The INI engine behind the settings file where the Windows profile functions are missing: it
// reads a value as GetPrivateProfileIntA does, edits the file as WritePrivateProfileStringA does
// while keeping every other line byte for byte, and replaces the file atomically. A file with a
// UTF-16 byte order mark is read and written in UTF-16, every other one byte for byte. On POSIX
// systems reading never blocks nor opens anything but a regular file, and a save is the
// read-modify-write of the file under its lock, through symbolic links to their target.
#include "platform/ini.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>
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
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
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

// ---- encodings ----

// How the file's bytes hold its text. A file without a UTF-16 byte order mark is taken byte
// for byte, as the ANSI functions take it (a UTF-8 byte order mark included, see splitLines).
enum class Encoding { bytes, utf16le, utf16be };

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The file's text for the line engine. A UTF-16 file's code units become UTF-8, where a lone
// surrogate keeps a three-byte form of its own, so that encode() gives back every byte; the
// odd last byte of a UTF-16 file stays after the text.
struct Decoded {
    Encoding encoding = Encoding::bytes;
    std::string text;
    std::string tail;
};

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point of the UTF-8 sequence at s[i] and its length; surrogates are allowed (the
// decoded form of a lone one), anything else malformed gives no length.
std::pair<uint32_t, size_t> nextUtf8(std::string_view s, size_t i, bool allowSurrogates) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return {c, 1};
    size_t len = 0;
    uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07u;
    else return {0, 0};
    if (i + len > s.size()) return {0, 0};
    for (size_t k = 1; k < len; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return {0, 0};
        cp = cp << 6 | (d & 0x3Fu);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || cp > 0x10FFFF || (surrogate && !allowSurrogates)) return {0, 0};
    return {cp, len};
}

// A caller's string as it goes into a UTF-16 file: its UTF-8 (the ANSI code page here), with
// U+FFFD for each byte that is not part of a valid sequence.
std::string validUtf8(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const auto [cp, len] = nextUtf8(s, i, false);
        if (len == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

Decoded decode(std::string_view bytes) {
    Decoded d;
    if (bytes.starts_with(kUtf16LeBom)) d.encoding = Encoding::utf16le;
    else if (bytes.starts_with(kUtf16BeBom)) d.encoding = Encoding::utf16be;
    else {
        d.text = bytes;
        return d;
    }
    const size_t units = (bytes.size() - 2) / 2;
    d.tail = bytes.substr(2 + 2 * units);
    const bool little = d.encoding == Encoding::utf16le;
    auto unit = [&](size_t n) {
        const auto a = static_cast<unsigned char>(bytes[2 + 2 * n]);
        const auto b = static_cast<unsigned char>(bytes[3 + 2 * n]);
        return little ? static_cast<uint32_t>(a | b << 8) : static_cast<uint32_t>(a << 8 | b);
    };
    d.text.reserve(units * 3 / 2);
    for (size_t n = 0; n < units; ++n) {
        const uint32_t u = unit(n);
        if (u >= 0xD800 && u <= 0xDBFF && n + 1 < units) {
            const uint32_t low = unit(n + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(d.text, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++n;
                continue;
            }
        }
        appendUtf8(d.text, u);
    }
    return d;
}

std::string encode(const Decoded& d) {
    if (d.encoding == Encoding::bytes) return d.text;
    const bool little = d.encoding == Encoding::utf16le;
    std::string out(little ? kUtf16LeBom : kUtf16BeBom);
    out.reserve(2 + d.text.size() * 2 + d.tail.size());
    auto put = [&](uint32_t u) {
        const auto hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += little ? lo : hi;
        out += little ? hi : lo;
    };
    for (size_t i = 0; i < d.text.size();) {
        auto [cp, len] = nextUtf8(d.text, i, true);
        if (len == 0) cp = 0xFFFD, len = 1;  // never made by decode() or validUtf8()
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
        i += len;
    }
    return out + d.tail;
}

// The names and the value as the file's text holds them: a UTF-16 file gets them as valid UTF-8.
std::string inTextOf(const Decoded& d, std::string_view s) {
    return d.encoding == Encoding::bytes ? std::string(s) : validUtf8(s);
}

// ---- reports ----

std::mutex reportMutex;
Reporter reporter;
std::set<std::string> said;

void report(const std::string& sentence) {
    const std::lock_guard<std::mutex> lock(reportMutex);
    if (!reporter || !said.insert(sentence).second) return;
    reporter(sentence);
}

void reportNotRead(const std::string& path, const std::string& why) {
    report("the settings in \"" + path + "\" were not read: " + why);
}

void reportNotSaved(const std::string& path, const std::string& why) {
    report("a setting was not saved to \"" + path + "\": " + why);
}

const std::string kTooLarge = "it is larger than " + std::to_string(kMaxFileSize >> 20) + " MB";

// What became of one save: written, kept for later because another program holds the file's
// lock, or refused (and reported).
enum class Saved { yes, busy, no };
using Edit = std::function<std::string(const std::string&)>;

#ifdef _WIN32

// The program itself uses the Windows functions; this form serves the engine's tests there.
std::atomic<unsigned> temporaryCounter{0};

std::optional<std::string> readFile(const std::string& path, std::string& why) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return std::nullopt;
    if (!std::filesystem::is_regular_file(status)) {
        why = "it is not a regular file";
        return std::nullopt;
    }
    if (std::filesystem::file_size(path, error) > kMaxFileSize) {
        why = kTooLarge;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "it cannot be opened";
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        why = "it cannot be read";
        return std::nullopt;
    }
    return std::move(buffer).str();
}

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

Saved saveFile(const std::string& path, const Edit& edit) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    std::string why;
    std::string old;
    const bool existed = std::filesystem::exists(status);
    bool ok = true;
    if (existed) {
        std::optional<std::string> bytes = readFile(path, why);
        ok = bytes.has_value();
        if (ok) old = std::move(*bytes);
    } else if (status.type() != std::filesystem::file_type::not_found) {
        ok = false;
    }
    if (ok) {
        const std::string updated = edit(old);
        // The same text again: nothing to replace.
        if (existed && updated == old) return Saved::yes;
        ok = replaceFile(path, updated);
    }
    if (!ok) reportNotSaved(path, why.empty() ? "it cannot be written" : why);
    return ok ? Saved::yes : Saved::no;
}

#else

std::string errorText(int error) { return std::strerror(error); }

// What a file that is not a regular one is, for the report.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder, not a file";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    if (S_ISCHR(mode)) return "it is a character device, not a regular file";
    if (S_ISBLK(mode)) return "it is a block device, not a regular file";
    return "it is not a regular file";
}

// One open file descriptor, closed at the end of its scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes it, for the close's own result.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Opens a settings file for reading without blocking and without making it the controlling
// terminal; the caller checks with fstat that it is a regular file before reading.
int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Reads an open regular file, kMaxFileSize bytes at most.
std::optional<std::string> readOpen(int fd, std::string& why) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = errorText(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = kindOf(st.st_mode);
        return std::nullopt;
    }
    if (st.st_size > static_cast<off_t>(kMaxFileSize)) {
        why = kTooLarge;
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t have = 0;
    // One byte more than the bound, to see a file that grew past it while it was read.
    for (;;) {
        if (have == bytes.size()) {
            if (have > kMaxFileSize) {
                why = kTooLarge;
                return std::nullopt;
            }
            bytes.resize(std::min(kMaxFileSize + 1, have + 4096));
        }
        const ssize_t n = ::pread(fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = errorText(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    bytes.resize(have);
    return bytes;
}

// The settings file's bytes; no value for no file, with the reason in `why` when something
// is there that cannot be read. A path that names no regular file is not even opened.
std::optional<std::string> readFile(const std::string& path, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) why = errorText(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        why = kindOf(st.st_mode);
        return std::nullopt;
    }
    const Fd fd(openForReading(path));
    if (fd.get() < 0) {
        if (errno != ENOENT) why = errorText(errno);
        return std::nullopt;
    }
    return readOpen(fd.get(), why);
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool lockFd(int fd, int how) {
    for (;;) {
        if (::flock(fd, how) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// How long a save waits for the settings file's lock, trying without blocking: long enough
// for another clock's save to end, short enough that nobody sees the clock stand still.
constexpr auto kLockWait = std::chrono::milliseconds(20);

// Takes the exclusive lock without ever blocking for longer than kLockWait. False with errno
// EWOULDBLOCK when another holds it all that time, with the system's errno when the file
// system has no locks.
bool lockWithin(int fd) {
    const auto end = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= end) return false;
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
        errno = EWOULDBLOCK;
    }
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the rename itself durable; a folder that cannot be synced does not undo the write.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// The file that a save of `path` replaces: the end of its chain of symbolic links (a link's
// relative target counts from the link's folder). A dangling link gives the file it names, so
// that the first save creates it and the link stays a link.
std::optional<std::string> linkTarget(const std::string& path, std::string& why) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) return at;
            why = errorText(errno);
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return at;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) {
            why = n < 0 ? errorText(errno) : "its link is too long";
            return std::nullopt;
        }
        target.resize(static_cast<size_t>(n));
        at = target.starts_with('/') ? target : folderOf(at) + "/" + target;
    }
    why = errorText(ELOOP);
    return std::nullopt;
}

// The name of a save's temporary beside `name`: "<name>.tmp<pid>-<n>", as every version wrote.
std::string temporaryName(const std::string& name, pid_t pid, unsigned n) {
    return name + ".tmp" + std::to_string(pid) + "-" + std::to_string(n);
}

// The writer's process id of a temporary of `name`; no value for any other name. Besides the
// saves' "<name>.tmp<pid>-<n>", earlier versions' seed copies wrote "<name>.tmp<pid>".
std::optional<pid_t> temporaryPid(std::string_view entry, std::string_view name) {
    if (!entry.starts_with(name) || !entry.substr(name.size()).starts_with(".tmp")) return std::nullopt;
    entry.remove_prefix(name.size() + 4);
    const auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const size_t dash = entry.find('-');
    const std::string_view pid = entry.substr(0, dash);
    if (!digits(pid) || pid.size() > 9) return std::nullopt;
    if (dash != std::string_view::npos && !digits(entry.substr(dash + 1))) return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

// Removes the temporaries that interrupted saves of `name` left in the folder. A temporary is
// removed only when no process holds its lock (every save locks its temporary while writing
// it) and its writer's process is gone (earlier versions took no lock). The caller holds the
// settings file's lock, so no save of this version is between making its temporary and
// locking it.
void removeStrays(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<pid_t> pid = temporaryPid(entry->d_name, name);
        if (!pid) continue;
        if (*pid > 0 && (::kill(*pid, 0) == 0 || errno != ESRCH)) continue;  // the writer lives
        const Fd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // being written
        (void)::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// The settings file opened and locked against the saves of other processes. A save replaces
// the file by a rename, so a lock is good only on the file that the path still names: after
// the wait it is checked, and taken anew on the new file when the path moved on. A missing
// file is made empty for the lock (and removed again when the save fails). Where the file
// system has no locks, the save goes on without one.
struct LockedFile {
    Fd fd;
    bool created = false;
    bool busy = false;  // another program held the lock: nothing was read or written
};

std::unique_ptr<LockedFile> lockSettingsFile(const std::string& target, std::string& why) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        auto locked = std::make_unique<LockedFile>();
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            why = kindOf(st.st_mode);
            return nullptr;
        }
        int fd = openForReading(target);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(target.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            locked->created = fd >= 0;
        }
        if (fd < 0) {
            why = errorText(errno);
            return nullptr;
        }
        locked->fd.reset(fd);
        if (!lockWithin(fd)) {
            // Where the file system has no locks, the save goes on without one.
            locked->busy = errno == EWOULDBLOCK;
            return locked;
        }
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::stat(target.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return locked;
    }
    why = "it keeps being replaced";
    return nullptr;
}

std::atomic<unsigned> temporaryCounter{0};

// A new temporary beside `target`, locked while it is written, so that no save removes it
// before its writer is gone; -1 with errno on failure.
int newTemporary(const std::string& target, std::string& temporary) {
    const std::string folder = folderOf(target);
    const std::string name = nameOf(target);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/" + temporaryName(name, ::getpid(), temporaryCounter++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd >= 0) (void)lockFd(fd, LOCK_EX);  // held until closed: the temporary is being written
    return fd;
}

// Writes the bytes to a new temporary beside `target` and renames it over the target.
bool replaceFile(const std::string& target, std::string_view data, const struct stat* old, std::string& why) {
    const std::string folder = folderOf(target);
    std::string temporary;
    const int fd = newTemporary(target, temporary);
    if (fd < 0) {
        why = errorText(errno);
        return false;
    }
    Fd file(fd);
    // The replacement keeps the old file's mode; where that fails it keeps the usual mode.
    if (old) (void)::fchmod(fd, old->st_mode & 07777);
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int error = errno;
    if (!file.close() && ok) ok = false, error = errno;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false, error = errno;
    if (!ok) {
        ::unlink(temporary.c_str());
        why = errorText(error);
        return false;
    }
    syncFolder(folder);
    return true;
}

bool saveLocked(const std::string& path, const std::string& target, LockedFile& locked,
                const std::function<std::string(const std::string&)>& edit, std::string& why) {
    struct stat st {};
    if (::fstat(locked.fd.get(), &st) != 0) {
        why = errorText(errno);
        return false;
    }
    // The rename would replace a file that its mode keeps from being written; the check is for
    // the effective user, who does the writing.
    if (!locked.created && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        why = errorText(errno);
        return false;
    }
    removeStrays(folderOf(target), nameOf(target));
    // Earlier versions made their temporaries beside the link itself.
    if (path != target) removeStrays(folderOf(path), nameOf(path));
    std::string old;
    if (!locked.created) {
        std::optional<std::string> bytes = readOpen(locked.fd.get(), why);
        if (!bytes) return false;
        old = std::move(*bytes);
    }
    const std::string updated = edit(old);
    // The same text again: nothing to replace.
    if (!locked.created && updated == old) return true;
    return replaceFile(target, updated, locked.created ? nullptr : &st, why);
}

Saved saveFile(const std::string& path, const Edit& edit) {
    std::string why;
    const std::optional<std::string> target = linkTarget(path, why);
    std::unique_ptr<LockedFile> locked = target ? lockSettingsFile(*target, why) : nullptr;
    const bool busy = locked && locked->busy;
    bool ok = locked && !busy && saveLocked(path, *target, *locked, edit, why);
    if (!ok && locked && locked->created && !busy) {
        // The empty file made for the lock goes again, unless another save replaced it meanwhile.
        // Only under its lock: a save that found another holding it leaves the file to that save,
        // which may be replacing it this very moment.
        struct stat held {
        }, named{};
        if (::fstat(locked->fd.get(), &held) == 0 && ::stat(target->c_str(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            ::unlink(target->c_str());
    }
    if (busy) return Saved::busy;
    if (!ok) reportNotSaved(path, why);
    return ok ? Saved::yes : Saved::no;
}

#endif

// ---- saves kept for later ----

// One value asked for, as the caller handed it (the names as C strings, the value up to its
// first line break).
struct PendingEdit {
    std::string section, key, value;
};

// The values that wait for a settings file's lock, one per key (the latest asked for), in the
// order asked; and since when the first of them waits.
struct PendingFile {
    std::vector<PendingEdit> edits;
    std::chrono::steady_clock::time_point since;
    int attempts = 0;
};

std::map<std::string, PendingFile> pending;

std::string applyEdit(const std::string& old, const PendingEdit& e) {
    Decoded decoded = decode(old);
    // A new file is written byte for byte; an existing one keeps its encoding.
    decoded.text = withValue(decoded.text, trim(inTextOf(decoded, e.section)), trim(inTextOf(decoded, e.key)),
                             inTextOf(decoded, e.value));
    return encode(decoded);
}

Edit applyAll(const std::vector<PendingEdit>& edits) {
    return [&edits](const std::string& old) {
        std::string text = old;
        for (const PendingEdit& e : edits) text = applyEdit(text, e);
        return text;
    };
}

void keep(PendingFile& file, PendingEdit edit) {
    std::erase_if(file.edits, [&](const PendingEdit& e) {
        return sameName(trim(e.section), trim(edit.section)) && sameName(trim(e.key), trim(edit.key));
    });
    file.edits.push_back(std::move(edit));
}

// One more try of the file's waiting values. Busy: they go on waiting, and the user hears of
// it once when they have waited a while.
Saved trySaving(const std::string& path, PendingFile& file) {
    const Saved saved = saveFile(path, applyAll(file.edits));
    if (saved != Saved::busy) return saved;
    const auto now = std::chrono::steady_clock::now();
    if (file.attempts++ == 0) file.since = now;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - file.since).count();
    if (RetryPolicy::tell(waited))
        report("a setting was not saved to \"" + path +
               "\" yet: another program holds the file's lock; it is saved as soon as the lock is free");
    return Saved::busy;
}

}  // namespace

#ifndef _WIN32

bool copyNewFile(const std::string& from, const std::string& to) {
    std::string why;
    const Fd source(openForReading(from));
    if (source.get() < 0) return false;
    const std::optional<std::string> bytes = readOpen(source.get(), why);
    if (!bytes) {
        errno = why == kTooLarge ? EFBIG : EINVAL;
        return false;
    }
    std::string temporary;
    const int fd = newTemporary(to, temporary);
    if (fd < 0) return false;
    Fd file(fd);
    bool ok = writeAll(fd, *bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (!file.close() && ok) ok = false, error = errno;
    // A link, not a rename: a file that came into being meanwhile stays.
    if (ok && ::link(temporary.c_str(), to.c_str()) != 0) ok = false, error = errno;
    ::unlink(temporary.c_str());
    if (ok) syncFolder(folderOf(to));
    errno = error;
    return ok;
}

#endif

int RetryPolicy::delayMs(int attempts) {
    if (attempts <= 1) return kFirstDelayMs;
    if (attempts > 6) return kLongestDelayMs;
    return std::min(kLongestDelayMs, kFirstDelayMs << (attempts - 1));
}

bool savesPending() { return !pending.empty(); }

int nextRetryMs() {
    int attempts = 0;
    for (const auto& [path, file] : pending) attempts = std::max(attempts, file.attempts);
    return RetryPolicy::delayMs(attempts);
}

void abandonPendingSaves() {
    for (const auto& [path, file] : pending)
        report("a setting was not saved to \"" + path + "\": another program held the file's lock until the end");
    pending.clear();
}

bool retryPendingSaves() {
    for (auto it = pending.begin(); it != pending.end();)
        it = trySaving(it->first, it->second) != Saved::busy ? pending.erase(it) : std::next(it);
    return !pending.empty();
}

std::optional<std::string> getString(const std::string& section, const std::string& key, const std::string& path) {
    const std::string file(asCString(path));
    std::string why;
    std::optional<std::string> bytes = readFile(file, why);
    if (!bytes && !why.empty()) {
        reportNotRead(file, why);
        return std::nullopt;
    }
    // What waits for the file's lock reads as saved already.
    if (const auto waiting = pending.find(file); waiting != pending.end())
        bytes = applyAll(waiting->second.edits)(bytes.value_or(std::string()));
    if (!bytes) return std::nullopt;
    const Decoded decoded = decode(*bytes);
    const std::vector<Line> lines = splitLines(decoded.text);
    const std::optional<Section> found = findSection(lines, trim(inTextOf(decoded, asCString(section))));
    if (!found) return std::nullopt;
    const std::optional<size_t> line = findKey(lines, *found, trim(inTextOf(decoded, asCString(key))));
    if (!line) return std::nullopt;
    return std::string(unquote(lines[*line].value));
}

int32_t getInt(const std::string& section, const std::string& key, int32_t def, const std::string& path) {
    const std::optional<std::string> value = getString(section, key, path);
    return !value || value->empty() ? def : parseInteger(*value);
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

    // The value goes with those that wait for the file's lock, if any, and all are tried now.
    const std::string file(asCString(path));
    PendingFile& waiting = pending[file];
    keep(waiting, {std::string(sectionName), std::string(keyName), std::string(text)});
    const Saved saved = trySaving(file, waiting);
    if (saved == Saved::busy) return true;  // kept: saved once the lock is free
    pending.erase(file);
    return saved == Saved::yes;
}

void setReporter(Reporter r) {
    const std::lock_guard<std::mutex> lock(reportMutex);
    reporter = std::move(r);
    said.clear();
}

}  // namespace tw::ini
