// The bitmap decoder on small hand-made bitmaps: 4 and 8 bits per pixel with colour tables,
// 24 and 32 bits, bottom-up and top-down rows, the file form and the bare header form, and
// malformed input, which is rejected without touching the output.
#include "platform/bmp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tw {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void set32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bitmap to encode: `values` are colour-table indices (4 and 8 bits) or 0x00RRGGBB pixels
// (24 and 32 bits), top row first.
struct Picture {
    int width = 0, height = 0, bpp = 8;
    std::vector<uint32_t> table;  // written as RGBQUADs; biClrUsed says how many
    std::vector<uint32_t> values;
    bool topDown = false;
    bool file = true;           // "BM" file header, or the bare BITMAPINFOHEADER form
    uint32_t colorsUsed = ~0u;  // biClrUsed; ~0 = the table's size
};

std::vector<uint8_t> encode(const Picture& p) {
    const size_t stride = (static_cast<size_t>(p.width) * p.bpp + 31) / 32 * 4;
    std::vector<uint8_t> dib;
    put32(dib, 40);
    put32(dib, static_cast<uint32_t>(p.width));
    put32(dib, static_cast<uint32_t>(p.topDown ? -p.height : p.height));
    put16(dib, 1);
    put16(dib, static_cast<uint32_t>(p.bpp));
    put32(dib, 0);
    put32(dib, static_cast<uint32_t>(stride * p.height));
    put32(dib, 0);
    put32(dib, 0);
    put32(dib, p.colorsUsed == ~0u ? static_cast<uint32_t>(p.table.size()) : p.colorsUsed);
    put32(dib, 0);
    for (uint32_t c : p.table) put32(dib, c);  // 0x00RRGGBB little-endian is B, G, R, 0
    for (int row = 0; row < p.height; ++row) {
        const int y = p.topDown ? row : p.height - 1 - row;
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.values[static_cast<size_t>(y) * p.width + x];
            if (p.bpp == 4) line[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? v << 4 : v);
            if (p.bpp == 8) line[x] = static_cast<uint8_t>(v);
            if (p.bpp >= 24) {
                const size_t at = static_cast<size_t>(x) * (p.bpp / 8);
                line[at] = static_cast<uint8_t>(v);
                line[at + 1] = static_cast<uint8_t>(v >> 8);
                line[at + 2] = static_cast<uint8_t>(v >> 16);
                if (p.bpp == 32) line[at + 3] = 0x7F;  // alpha, ignored
            }
        }
        dib.insert(dib.end(), line.begin(), line.end());
    }
    if (!p.file) return dib;
    std::vector<uint8_t> out{'B', 'M'};
    put32(out, static_cast<uint32_t>(14 + dib.size()));
    put32(out, 0);
    put32(out, static_cast<uint32_t>(14 + 40 + 4 * p.table.size()));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

// Colour tables and pixels shared by the cases.
const std::vector<uint32_t> kTable4{rgb(255, 255, 255), rgb(0, 0, 0), rgb(200, 10, 20), rgb(1, 2, 3)};
const std::vector<uint32_t> kIndices4{0, 1, 2, 3, 2, 1,  //
                                      3, 3, 0, 1, 0, 2};
std::vector<uint32_t> colours(const std::vector<uint32_t>& table, const std::vector<uint32_t>& indices) {
    std::vector<uint32_t> out;
    for (uint32_t i : indices) out.push_back(table[i]);
    return out;
}

struct DecodeCase {
    const char* name;
    Picture picture;
    std::vector<uint32_t> expected;  // top row first
};

std::vector<uint32_t> table8() {
    std::vector<uint32_t> t;
    for (uint32_t i = 0; i < 256; ++i) t.push_back(rgb(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7));
    return t;
}
const std::vector<uint32_t> kIndices8{0,   9, 255, 128, 77,  //
                                      1,   2, 3,   4,   5,   //
                                      250, 0, 0,   0,   12};
const std::vector<uint32_t> kTrue{rgb(1, 2, 3),    rgb(250, 128, 0),   rgb(0, 0, 255),  //
                                  rgb(9, 99, 199), rgb(255, 255, 255), rgb(0, 0, 0)};

const DecodeCase kDecodeCases[] = {
    // 4 bits, odd width (6 of 8 nibbles used, padded to 4 bytes), bottom-up file.
    {"Bpp4BottomUp", {6, 2, 4, kTable4, kIndices4}, colours(kTable4, kIndices4)},
    {"Bpp4TopDown", {6, 2, 4, kTable4, kIndices4, true}, colours(kTable4, kIndices4)},
    // 5 pixels of 8 bits: rows padded from 5 to 8 bytes.
    {"Bpp8BottomUp", {5, 3, 8, table8(), kIndices8}, colours(table8(), kIndices8)},
    {"Bpp8TopDown", {5, 3, 8, table8(), kIndices8, true}, colours(table8(), kIndices8)},
    // The bare BITMAPINFOHEADER form of a resource: the pixels follow the colour table.
    {"Bpp4Bare", {6, 2, 4, kTable4, kIndices4, false, false}, colours(kTable4, kIndices4)},
    {"Bpp8BareTopDown", {5, 3, 8, table8(), kIndices8, true, false}, colours(table8(), kIndices8)},
    // biClrUsed = 0 means the whole table of 2^bpp entries.
    {"Bpp8FullTableByZero", {5, 3, 8, table8(), kIndices8, false, false, 0}, colours(table8(), kIndices8)},
    {"Bpp24", {3, 2, 24, {}, kTrue}, kTrue},
    {"Bpp24TopDownBare", {3, 2, 24, {}, kTrue, true, false}, kTrue},
    {"Bpp32", {3, 2, 32, {}, kTrue}, kTrue},
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesThePixelsTopRowFirst) {
    const DecodeCase& c = GetParam();
    const std::vector<uint8_t> bytes = encode(c.picture);
    Surface out("kept", 1, 1);
    ASSERT_TRUE(decodeBmp(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.name, "kept");
    EXPECT_EQ(out.width, c.picture.width);
    EXPECT_EQ(out.height, c.picture.height);
    EXPECT_EQ(out.pixels, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Bmp, Decode, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

TEST(Bmp, FileAndBareFormsDecodeAlike) {
    Picture p{6, 2, 4, kTable4, kIndices4};
    const std::vector<uint8_t> file = encode(p);
    p.file = false;
    const std::vector<uint8_t> bare = encode(p);
    ASSERT_EQ(file.size(), bare.size() + 14);
    Surface a, b;
    ASSERT_TRUE(decodeBmp(file.data(), file.size(), a));
    ASSERT_TRUE(decodeBmp(bare.data(), bare.size(), b));
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(Bmp, FileFormFindsThePixelsAtTheirOffset) {
    // A gap between the colour table and the pixels, as some writers leave.
    Picture p{6, 2, 4, kTable4, kIndices4};
    std::vector<uint8_t> bytes = encode(p);
    const size_t offset = 14 + 40 + 4 * kTable4.size();
    bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(offset), 6, 0xEE);
    set32(bytes, 10, static_cast<uint32_t>(offset + 6));
    Surface out;
    ASSERT_TRUE(decodeBmp(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.pixels, colours(kTable4, kIndices4));
}

TEST(Bmp, TellsWhereThePixelRowsEnd) {
    // What follows the rows (an icon's mask) is the caller's: the end is the same with it.
    for (const bool file : {true, false}) {
        SCOPED_TRACE(file ? "file" : "bare");
        Picture p{6, 2, 4, kTable4, kIndices4};
        p.file = file;
        std::vector<uint8_t> bytes = encode(p);
        const size_t rowsEnd = bytes.size();
        bytes.insert(bytes.end(), 8, 0xEE);
        Surface out;
        size_t end = 0;
        ASSERT_TRUE(decodeBmp(bytes.data(), bytes.size(), out, &end));
        EXPECT_EQ(end, rowsEnd);
        EXPECT_EQ(out.pixels, colours(kTable4, kIndices4));
    }
}

// ---- Malformed and unsupported bitmaps ----

struct RejectCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;  // applied to a good 4-bit file
};

// Offsets in the good file: the DIB starts at 14.
constexpr size_t kWidth = 14 + 4, kHeight = 14 + 8, kPlanes = 14 + 12, kBpp = 14 + 14, kCompression = 14 + 16,
                 kColorsUsed = 14 + 32;

void set16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

const RejectCase kRejectCases[] = {
    {"Empty", [](std::vector<uint8_t>& b) { b.clear(); }},
    {"OnlyTheFileHeader", [](std::vector<uint8_t>& b) { b.resize(14); }},
    {"HeaderCutShort", [](std::vector<uint8_t>& b) { b.resize(14 + 39); }},
    {"PixelsCutShort", [](std::vector<uint8_t>& b) { b.pop_back(); }},
    {"CoreHeader", [](std::vector<uint8_t>& b) { set32(b, 14, 12); }},
    {"HeaderLongerThanTheData", [](std::vector<uint8_t>& b) { set32(b, 14, 4000); }},
    {"ZeroWidth", [](std::vector<uint8_t>& b) { set32(b, kWidth, 0); }},
    {"NegativeWidth", [](std::vector<uint8_t>& b) { set32(b, kWidth, static_cast<uint32_t>(-6)); }},
    {"ZeroHeight", [](std::vector<uint8_t>& b) { set32(b, kHeight, 0); }},
    {"HugeHeight", [](std::vector<uint8_t>& b) { set32(b, kHeight, 0x7FFFFFFF); }},
    {"MostNegativeHeight", [](std::vector<uint8_t>& b) { set32(b, kHeight, 0x80000000); }},
    {"TwoPlanes", [](std::vector<uint8_t>& b) { set16(b, kPlanes, 2); }},
    {"OneBitPerPixel", [](std::vector<uint8_t>& b) { set16(b, kBpp, 1); }},
    {"SixteenBitsPerPixel", [](std::vector<uint8_t>& b) { set16(b, kBpp, 16); }},
    {"Rle4", [](std::vector<uint8_t>& b) { set32(b, kCompression, 2); }},
    {"BitFields", [](std::vector<uint8_t>& b) { set32(b, kCompression, 3); }},
    {"MoreColoursThanFourBitsHold", [](std::vector<uint8_t>& b) { set32(b, kColorsUsed, 17); }},
    // Index 3 is used, but the table now ends after entry 2.
    {"IndexBeyondTheTable", [](std::vector<uint8_t>& b) { set32(b, kColorsUsed, 3); }},
    {"PixelOffsetBeyondTheEnd", [](std::vector<uint8_t>& b) { set32(b, 10, static_cast<uint32_t>(b.size() + 1)); }},
    {"PixelOffsetInsideTheHeader", [](std::vector<uint8_t>& b) { set32(b, 10, 20); }},
    // Without "BM" the bytes are read as a bare header whose size field is "BM"'s neighbours.
    {"NotBm", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class Reject : public testing::TestWithParam<RejectCase> {};

TEST_P(Reject, LeavesTheOutputUntouched) {
    std::vector<uint8_t> bytes = encode({6, 2, 4, kTable4, kIndices4});
    GetParam().spoil(bytes);
    Surface out("kept", 2, 3, rgb(1, 2, 3));
    EXPECT_FALSE(decodeBmp(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.name, "kept");
    EXPECT_EQ(out.width, 2);
    EXPECT_EQ(out.height, 3);
    EXPECT_EQ(out.pixels, std::vector<uint32_t>(6, rgb(1, 2, 3)));
}

INSTANTIATE_TEST_SUITE_P(Bmp, Reject, testing::ValuesIn(kRejectCases),
                         [](const testing::TestParamInfo<RejectCase>& p) { return std::string(p.param.name); });

TEST(Bmp, NullDataIsRejected) {
    Surface out;
    EXPECT_FALSE(decodeBmp(nullptr, 100, out));
}

// ---- Resources ----

TEST(Bmp, LoadsEveryBitmapResourceByNumber) {
    for (int id = 101; id <= 107; ++id) {
        const Surface s = loadBitmapResource(id);
        EXPECT_EQ(s.name, "bitmap" + std::to_string(id));
        EXPECT_GT(s.width, 0) << id;
        EXPECT_EQ(s.pixels.size(), static_cast<size_t>(s.width) * s.height) << id;
    }
}

TEST(Bmp, UnknownBitmapResourceIsAnEmptySurface) {
    for (int id : {0, 1, 100, 108, -101}) {
        const Surface s = loadBitmapResource(id);
        EXPECT_EQ(s.name, "") << id;
        EXPECT_EQ(s.width, 0) << id;
        EXPECT_EQ(s.height, 0) << id;
        EXPECT_TRUE(s.pixels.empty()) << id;
    }
}

}  // namespace
}  // namespace tw
