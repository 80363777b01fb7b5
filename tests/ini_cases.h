// Cases of the settings file, written against a pair of read and write functions so that the
// same cases check this program's INI engine (ini_test.cpp) and the Windows profile functions
// themselves. Include this file in exactly one source file of a test program, after defining
// kIniBinding. A binding to the Windows functions passes the strings' c_str() and flushes the
// profile cache after each write (WritePrivateProfileStringA with three null pointers).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tw_test {

struct IniBinding {
    int32_t (*read)(const std::string& section, const std::string& key, int32_t def, const std::string& path);
    bool (*write)(const std::string& section, const std::string& key, const std::string& value,
                  const std::string& path);
    // True for the program's own engine: also run the cases of its behaviour beyond Windows.
    bool ownEngine;
};

// Which implementations a case holds for.
enum class Scope {
    // Measured against the Windows functions (under Wine); every binding.
    windows,
    // The engine's own behaviour: the Windows functions write line breaks raw and write names
    // that cannot be read back; under Wine they also rewrite the whole file with CR LF and
    // without blank lines, where the engine keeps every other line byte for byte, and they read
    // a line without '=' as a key.
    ownEngine,
};

extern const IniBinding kIniBinding;

struct WriteCase;

inline constexpr int32_t kDefault = 42;

// The bytes of a text in UTF-16 with its byte order mark, as Notepad's "Unicode" saves it
// (little-endian) or its big-endian form. The text is UTF-8; `bom` false leaves the mark out.
inline std::string utf16(const std::string& utf8, bool littleEndian = true, bool bom = true) {
    std::u16string units;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
        for (size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        if (cp >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
        i += len;
    }
    std::string bytes;
    if (bom) units.insert(units.begin(), u'\uFEFF');
    for (const char16_t u : units) {
        const auto hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        bytes += littleEndian ? lo : hi;
        bytes += littleEndian ? hi : lo;
    }
    return bytes;
}
inline std::string utf16be(const std::string& utf8) { return utf16(utf8, false); }

// Each test gets a fresh folder; each case a file of its own in it, so that no profile cache
// can hand one case the contents of another.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        do {
            folder = base / ("tarnwell-ini-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(folder));
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs the write cases that hold for this binding, each on a file named prefix + number.
    void checkWrites(const WriteCase* first, const WriteCase* last, const std::string& prefix);

    std::string file(const std::string& name) const { return (folder / name).string(); }

    // The file of the n-th case of a table.
    static std::string caseName(const std::string& prefix, int n) {
        std::string name = prefix;
        name += std::to_string(n);
        name += ".ini";
        return name;
    }

    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream out(folder / name, std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good()) << name;
    }

    std::optional<std::string> contents(const std::string& name) const {
        std::ifstream in(folder / name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        return found;
    }

    const IniBinding ini = kIniBinding;
    std::filesystem::path folder;
};

// ---------------------------------------------------------------------------------------------
// Reading a value text as an integer: each text stands alone in "[s]\r\nk=<text>\r\n".

struct ValueCase {
    const char* text;
    int32_t expected;
};

const ValueCase kValueCases[] = {
    {"-1", -1},
    {"07", 7},  // decimal, not octal
    {"010", 10},
    {"08", 8},
    {" 12", 12},  // blanks around the value are trimmed
    {"12 ", 12},
    {"  -3", -3},
    {"\t9\t", 9},
    {"\x01"
     "5",
     5},         // control characters before the number are skipped
    {"abc", 0},  // a value without digits reads 0, not the default
    {"7.5", 7},  // digits up to the first non-digit
    {"12abc", 12},
    {"1 2", 1},
    {"x=5", 0},      // the value runs from the first '='
    {"", kDefault},  // an empty value reads the default
    {"   ", kDefault},
    {"+5", 5},
    {"-0", 0},
    {"- 3", 0},  // the sign must touch the digits
    {"+-3", 0},
    {"-", 0},
    {"0x10", 16},  // lower-case prefixes 0x, 0o and 0b choose the base
    {"-0x10", -16},
    {"0xFFFFFFFF", -1},
    {"0x1FFFFFFFF", -1},
    {"0x", 0},
    {"0xg", 0},
    {"0X1f", 0},  // an upper-case X is no prefix: "0" then a stop
    {"0o17", 15},
    {"0o9", 0},
    {"0b101", 5},
    {"-0b11", -3},
    {"0b102", 2},
    {"0B11", 0},
    {"2147483647", std::numeric_limits<int32_t>::max()},
    {"2147483648", std::numeric_limits<int32_t>::min()},  // modulo 2^32
    {"-2147483648", std::numeric_limits<int32_t>::min()},
    {"-2147483649", std::numeric_limits<int32_t>::max()},
    {"4294967295", -1},
    {"99999999999", 1215752191},
    {"\"12 \"", 12},  // one pair of double or single quotes is dropped
    {"\" 12\"", 12},
    {"'12'", 12},
    {"'-4'", -4},
    {"\"\"", kDefault},  // nothing inside the quotes: the default
    {"\"  \"", 0},       // blanks inside the quotes are a value without digits
    {"\"12", 0},         // quotes that do not pair up stay
    {"'12\"", 0},
    {"\"12\"x", 0},
    {"\"", 0},
    {"\"\"5\"\"", 0},  // only one pair is dropped
    {"\"'7'\"", 0},
};

TEST_F(IniTest, ReadsValueTexts) {
    int n = 0;
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(testing::Message() << "value text \"" << c.text << "\"");
        const std::string name = caseName("v", n++);
        put(name, std::string("[s]\r\nk=") + c.text + "\r\n");
        EXPECT_EQ(ini.read("s", "k", kDefault, file(name)), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Finding the section and the key in the file.

struct LookupCase {
    const char* note;
    std::optional<std::string> bytes;  // no file when absent
    const char* section;
    const char* key;
    int32_t expected;
    Scope scope = Scope::windows;
};

const LookupCase kLookupCases[] = {
    {"no file", std::nullopt, "s", "k", kDefault},
    {"empty file", "", "s", "k", kDefault},
    {"no such section", "[t]\r\nk=5\r\n", "s", "k", kDefault},
    {"no such key", "[s]\r\nj=5\r\n", "s", "k", kDefault},
    {"names ignore ASCII case", "[WX]\r\nwX=5\r\n", "wx", "Wx", 5},
    {"non-ASCII letters do not fold", "[\xC4]\r\nk=5\r\n", "\xE4", "k", kDefault},
    {"blanks around names in the file", "  [ s ]  \r\n k =5\r\n", "s", "k", 5},
    {"tabs around names in the file", "[\ts\t]\r\n\tk\t=5\r\n", "s", "k", 5},
    {"blanks around names in the call", "[s]\r\nk=5\r\n", "  s ", " k  ", 5},
    {"text after the header's bracket", "[s] ; note\r\nk=5\r\n", "s", "k", 5},
    {"a header needs its closing bracket", "[s\r\nk=5\r\n", "s", "k", kDefault},
    {"the key of another section", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n", "b", "k", 2},
    {"LF line ends", "[s]\nj=1\nk=5\n", "s", "k", 5},
    {"CR line ends", "[s]\rj=1\rk=5\r", "s", "k", 5},
    {"last line without a line end", "[s]\r\nk=5", "s", "k", 5},
    {"blank lines do not end a section", "[s]\r\nj=1\r\n\r\n  \r\nk=5\r\n", "s", "k", 5},
    {"a UTF-8 byte order mark is skipped", "\xEF\xBB\xBF[s]\r\nk=5\r\n", "s", "k", 5},
    {"a comment is no key", "[s]\r\n;k=5\r\n", "s", "k", kDefault},
    {"a ';' line is found under its whole name", "[s]\r\n;k=5\r\n", "s", ";k", 5},
    {"'#' starts no comment", "[s]\r\n#k=5\r\n", "s", "#k", 5},
    // Wine takes a line without '=' for the key with an empty value, so that it hides a later one.
    {"a line without '=' is no key", "[s]\r\nk\r\nk=5\r\n", "s", "k", 5, Scope::ownEngine},
    {"the first of two keys wins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", 1},
    {"the first of two sections wins", "[s]\r\nk=1\r\n[S]\r\nk=2\r\n", "s", "k", 1},
    {"a later section of the same name is unseen", "[s]\r\nj=1\r\n[s]\r\nk=2\r\n", "s", "k", kDefault},
    {"keys before any header belong to no section", "k=7\r\n[s]\r\nj=5\r\n", "s", "k", kDefault},
    {"the empty name finds keys before any header", "k=7\r\n[s]\r\nk=5\r\n", "", "k", 7},
    {"the empty key", "[s]\r\n=5\r\n", "s", "", 5},
    {"UTF-16LE with a byte order mark", utf16("[s]\r\nk=5\r\n"), "s", "k", 5},
    {"UTF-16BE with a byte order mark", utf16be("[s]\r\nk=5\r\n"), "s", "k", 5},
    {"UTF-16: names ignore ASCII case", utf16("[WX]\r\nwX=-30\r\n"), "wx", "Wx", -30},
    {"UTF-16: a non-ASCII text ends the number", utf16("[s]\r\nk=12\u00e9\r\n"), "s", "k", 12},
    {"UTF-16: non-ASCII lines around the key", utf16("; \u00e9t\u00e9 \U0001F570\r\n[s]\r\n\u00fc=1\r\nk=5\r\n"), "s",
     "k", 5},
    {"UTF-16: LF line ends", utf16("[s]\nj=1\nk=5\n"), "s", "k", 5},
    {"UTF-16 without a byte order mark is taken byte for byte", utf16("[s]\r\nk=5\r\n", true, false), "s", "k",
     kDefault},
};

TEST_F(IniTest, FindsSectionsAndKeys) {
    int n = 0;
    for (const LookupCase& c : kLookupCases) {
        if (c.scope == Scope::ownEngine && !ini.ownEngine) continue;
        SCOPED_TRACE(c.note);
        const std::string name = caseName("l", n++);
        if (c.bytes) put(name, *c.bytes);
        EXPECT_EQ(ini.read(c.section, c.key, kDefault, file(name)), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Writing: the bytes of the file after one write, and the written key read back.

struct WriteCase {
    const char* note;
    std::optional<std::string> before;  // no file when absent
    std::string section, key, value;
    bool ok;
    std::optional<std::string> after;  // no file when absent
    int32_t readBack;                  // the key's value read after the write
    Scope scope;
};

const WriteCase kLayoutCases[] = {
    {"new file", std::nullopt, "Sec", "Key", "12", true, "[Sec]\r\nKey=12\r\n", 12, Scope::windows},
    {"empty file", "", "a", "k", "-1", true, "[a]\r\nk=-1\r\n", -1, Scope::windows},
    {"new key at the end of its section, before the next one", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n", "a", "z", "3", true,
     "[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=2\r\n", 3, Scope::windows},
    {"new key after a comment that ends its section", "[a]\r\nx=1\r\n;c\r\n[b]\r\ny=2\r\n", "a", "z", "3", true,
     "[a]\r\nx=1\r\n;c\r\nz=3\r\n[b]\r\ny=2\r\n", 3, Scope::windows},
    {"new key in a section without keys", "[a]\r\n[b]\r\n", "a", "k", "4", true, "[a]\r\nk=4\r\n[b]\r\n", 4,
     Scope::windows},
    {"new key in the first of two sections of one name", "[a]\r\nx=1\r\n[a]\r\nq=1\r\n", "A", "z", "5", true,
     "[a]\r\nx=1\r\nz=5\r\n[a]\r\nq=1\r\n", 5, Scope::windows},
    {"new key in a last line without a line end", "[a]\r\nx=1", "a", "y", "2", true, "[a]\r\nx=1\r\ny=2\r\n", 2,
     Scope::windows},
    {"new section at the end", "[a]\r\nx=1\r\n", "b", "y", "2", true, "[a]\r\nx=1\r\n[b]\r\ny=2\r\n", 2,
     Scope::windows},
    {"new section after a last line without a line end", "[a]\r\nx=1", "b", "y", "2", true,
     "[a]\r\nx=1\r\n[b]\r\ny=2\r\n", 2, Scope::windows},
    {"replaced in place, unknown keys and comments kept", "; top\r\n[a]\r\nu=9\r\nx=1\r\n; keep\r\n[b]\r\nx=1\r\n", "a",
     "x", "-250", true, "; top\r\n[a]\r\nu=9\r\nx=-250\r\n; keep\r\n[b]\r\nx=1\r\n", -250, Scope::windows},
    {"names matched ignoring case keep their spelling", "[WX]\r\nWx=1\r\n", "wx", "wX", "-7", true, "[WX]\r\nWx=-7\r\n",
     -7, Scope::windows},
    {"the first of two keys replaced", "[a]\r\nx=1\r\nx=2\r\n", "a", "x", "3", true, "[a]\r\nx=3\r\nx=2\r\n", 3,
     Scope::windows},
    {"a typed text is written as typed", "[timer]\r\nct2=7\r\n", "timer", "ct2", "07", true, "[timer]\r\nct2=07\r\n", 7,
     Scope::windows},
    {"empty value", "[a]\r\nx=1\r\n", "a", "x", "", true, "[a]\r\nx=\r\n", kDefault, Scope::windows},
    {"the value ends at a NUL", "[a]\r\nx=1\r\n", "a", "x", std::string("5\0junk", 6), true, "[a]\r\nx=5\r\n", 5,
     Scope::windows},
    {"the empty section name is the part before any header", "k=7\r\n[s]\r\nk=5\r\n", "", "k", "8", true,
     "k=8\r\n[s]\r\nk=5\r\n", 8, Scope::windows},
    {"a byte order mark stays", "\xEF\xBB\xBF[a]\r\nx=1\r\n", "a", "x", "2", true, "\xEF\xBB\xBF[a]\r\nx=2\r\n", 2,
     Scope::windows},
    {"UTF-16LE: replaced in place, still UTF-16LE", utf16("[wx]\r\nwx=300\r\n[wy]\r\nwy=300\r\n"), "wx", "wx", "-30",
     true, utf16("[wx]\r\nwx=-30\r\n[wy]\r\nwy=300\r\n"), -30, Scope::windows},
    {"UTF-16LE: new key", utf16("[a]\r\nx=1\r\n[b]\r\ny=2\r\n"), "a", "z", "3", true,
     utf16("[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=2\r\n"), 3, Scope::windows},
    {"UTF-16LE: new section", utf16("[a]\r\nx=1\r\n"), "seh", "seh", "-1", true,
     utf16("[a]\r\nx=1\r\n[seh]\r\nseh=-1\r\n"), -1, Scope::windows},
    {"UTF-16BE: replaced in place, still UTF-16BE", utf16be("[wy]\r\nwy=5\r\n"), "wy", "wy", "77", true,
     utf16be("[wy]\r\nwy=77\r\n"), 77, Scope::windows},
    {"UTF-16BE: new section", utf16be("[a]\r\nx=1\r\n"), "b", "y", "2", true, utf16be("[a]\r\nx=1\r\n[b]\r\ny=2\r\n"),
     2, Scope::windows},
    {"UTF-16LE: an empty file of just the mark", utf16(""), "a", "x", "1", true, utf16("[a]\r\nx=1\r\n"), 1,
     Scope::windows},

    {"LF file: replaced line keeps its LF", "[a]\nx=1\nu=9\n", "a", "x", "5", true, "[a]\nx=5\nu=9\n", 5,
     Scope::ownEngine},
    {"LF file: new key gets CR LF", "[a]\nx=1\nu=9\n", "a", "n", "5", true, "[a]\nx=1\nu=9\nn=5\r\n", 5,
     Scope::ownEngine},
    {"LF file: new section gets CR LF", "[a]\nx=1\n", "b", "n", "5", true, "[a]\nx=1\n[b]\r\nn=5\r\n", 5,
     Scope::ownEngine},
    {"new key before the blank lines that end its section", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "a", "z", "3", true,
     "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n", 3, Scope::ownEngine},
    {"new section after trailing blank lines", "[a]\r\nx=1\r\n\r\n", "b", "y", "2", true,
     "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", 2, Scope::ownEngine},
    {"blanks around names: header kept, key line rewritten", "[ a ]\r\n X = 1 \r\nu=9\r\n", "a", "x", "5", true,
     "[ a ]\r\nX=5\r\nu=9\r\n", 5, Scope::ownEngine},
    // Every other line of a UTF-16 file stays unit for unit, non-ASCII, blank and lone
    // surrogates included; the odd last byte stays last.
    {"UTF-16LE: other lines kept unit for unit",
     utf16("; \u00e9t\u00e9 \U0001F570\r\n\r\n[a]\nx=1\n") + std::string("\x00\xD8\r\x00\n\x00", 6) + "\x7F", "a", "x",
     "2", true, utf16("; \u00e9t\u00e9 \U0001F570\r\n\r\n[a]\nx=2\n") + std::string("\x00\xD8\r\x00\n\x00", 6) + "\x7F",
     2, Scope::ownEngine},
    // Texts reach the engine in UTF-8 (the ANSI code page of the Linux program).
    {"UTF-16LE: a typed non-ASCII text is written as its characters", utf16("[timer]\r\nct1=1\r\n"), "timer", "ct1",
     "7\u00e9\U0001F570", true, utf16("[timer]\r\nct1=7\u00e9\U0001F570\r\n"), 7, Scope::ownEngine},
    {"UTF-16BE: a byte that is no UTF-8 becomes U+FFFD", utf16be("[a]\r\n"), "a", "x", "5\xFF", true,
     utf16be("[a]\r\nx=5\uFFFD\r\n"), 5, Scope::ownEngine},
};

const WriteCase kUnsafeCases[] = {
    // A value holding a line break ends at it, so no typed text can add lines to the file.
    {"CR LF in a value", "[a]\r\nx=1\r\n", "a", "y", "9\r\n[wx]\r\nwx=1", true, "[a]\r\nx=1\r\ny=9\r\n", 9,
     Scope::ownEngine},
    {"LF in a value", "[a]\r\nx=1\r\n", "a", "x", "4\n[seh]", true, "[a]\r\nx=4\r\n", 4, Scope::ownEngine},
    {"lone CR in a value", "[a]\r\nx=1\r\n", "a", "x", "6\rq=1", true, "[a]\r\nx=6\r\n", 6, Scope::ownEngine},
    // Names that could not be read back are refused; the file stays as it was.
    {"']' in a section name", "[a]\r\nx=1\r\n", "a]", "x", "2", false, "[a]\r\nx=1\r\n", kDefault, Scope::ownEngine},
    {"'=' in a key name", "[a]\r\nx=1\r\n", "a", "x=y", "2", false, "[a]\r\nx=1\r\n", kDefault, Scope::ownEngine},
    {"line break in a section name", "[a]\r\nx=1\r\n", "b\r\n[a", "x", "2", false, "[a]\r\nx=1\r\n", kDefault,
     Scope::ownEngine},
    {"line break in a key name", "[a]\r\nx=1\r\n", "a", "y\nx", "2", false, "[a]\r\nx=1\r\n", kDefault,
     Scope::ownEngine},
    {"refused names create no file", std::nullopt, "a]", "x", "2", false, std::nullopt, kDefault, Scope::ownEngine},
};

inline void IniTest::checkWrites(const WriteCase* first, const WriteCase* last, const std::string& prefix) {
    int n = 0;
    for (const WriteCase* c = first; c != last; ++c) {
        if (c->scope == Scope::ownEngine && !ini.ownEngine) continue;
        SCOPED_TRACE(c->note);
        const std::string name = caseName(prefix, n++);
        if (c->before) put(name, *c->before);
        EXPECT_EQ(ini.write(c->section, c->key, c->value, file(name)), c->ok);
        EXPECT_EQ(contents(name), c->after);
        EXPECT_EQ(ini.read(c->section, c->key, kDefault, file(name)), c->readBack);
    }
}

TEST_F(IniTest, LaysOutWrites) { checkWrites(std::begin(kLayoutCases), std::end(kLayoutCases), "w"); }

TEST_F(IniTest, WriteIntoMissingFolderFails) {
    const std::string path = file("missing/tarnwell.ini");
    EXPECT_FALSE(ini.write("wx", "wx", "50", path));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace tw_test
