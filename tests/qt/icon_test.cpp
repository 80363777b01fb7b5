// The .ico reader: the directory, bitmap images with their AND mask, PNG images, and files
// that are cut short or malformed.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <vector>

#include "platform/qt/icon.h"
#include "resources/resources.h"

namespace tw::qt::test {
namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// One bitmap image as an icon holds it: the header with the doubled height, the colour table,
// the colour rows and the mask rows, both bottom-up and padded to 32 bits. `pixels` are top-down:
// colour indices for 4 and 8 bits, 0xRRGGBB for 24; `masked` marks the transparent pixels.
Bytes iconBitmap(int width, int height, int bpp, const std::vector<uint32_t>& palette,
                 const std::vector<uint32_t>& pixels, const std::vector<bool>& masked) {
    Bytes b;
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    put32(b, static_cast<uint32_t>(height * 2));
    put16(b, 1);
    put16(b, static_cast<uint32_t>(bpp));
    put32(b, 0);  // BI_RGB
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, static_cast<uint32_t>(palette.size()));
    put32(b, 0);
    for (uint32_t c : palette) put32(b, c);  // 0x00RRGGBB is B, G, R, 0 in memory
    const size_t colourStride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(colourStride, 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            if (bpp == 4) row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? p << 4 : p);
            else if (bpp == 8) row[x] = static_cast<uint8_t>(p);
            else
                for (int i = 0; i < 3; ++i) row[x * 3 + i] = static_cast<uint8_t>(p >> (8 * i));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(maskStride, 0);
        for (int x = 0; x < width; ++x)
            if (masked[static_cast<size_t>(y) * width + x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// An .ico file of the images given (the directory's sizes and colour counts are left 0).
Bytes icoFile(const std::vector<Bytes>& images) {
    Bytes b;
    put16(b, 0);
    put16(b, 1);  // an icon, not a cursor
    put16(b, static_cast<uint32_t>(images.size()));
    size_t offset = 6 + 16 * images.size();
    for (const Bytes& image : images) {
        for (int i = 0; i < 4; ++i) b.push_back(0);
        put16(b, 1);
        put16(b, 32);
        put32(b, static_cast<uint32_t>(image.size()));
        put32(b, static_cast<uint32_t>(offset));
        offset += image.size();
    }
    for (const Bytes& image : images) b.insert(b.end(), image.begin(), image.end());
    return b;
}

std::vector<QImage> decode(const Bytes& b) { return decodeIco(b.data(), b.size()); }

TEST(DecodeIco, BitmapImagesTopDownWithTheMasksPixelsTransparent) {
    const std::vector<uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    struct Case {
        const char* what;
        int width, height, bpp;
        std::vector<uint32_t> palette, pixels;
        std::vector<bool> masked;
        std::vector<QRgb> expected;  // top-down
    } cases[] = {
        {"4 bits, 3 x 2: nibbles high first, rows padded",
         3,
         2,
         4,
         palette,
         {1, 2, 3, 3, 0, 1},
         {false, false, true, false, false, false},
         {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgba(0, 0, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0), qRgb(255, 0, 0)}},
        {"8 bits, 2 x 2: the bottom row comes first in the file",
         2,
         2,
         8,
         palette,
         {2, 2, 1, 3},
         {false, true, false, false},
         {qRgb(0, 255, 0), qRgba(0, 0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)}},
        {"24 bits: blue, green, red in memory",
         2,
         1,
         24,
         {},
         {0x123456, 0xABCDEF},
         {false, true},
         {qRgb(0x12, 0x34, 0x56), qRgba(0, 0, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QImage> images =
            decode(icoFile({iconBitmap(c.width, c.height, c.bpp, c.palette, c.pixels, c.masked)}));
        ASSERT_EQ(images.size(), 1u);
        const QImage& image = images[0];
        ASSERT_EQ(image.size(), QSize(c.width, c.height)) << "half the doubled height";
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(image.pixel(x, y), c.expected[static_cast<size_t>(y) * c.width + x]) << x << "," << y;
    }
}

TEST(DecodeIco, TheMaskRowsArePaddedTo32Bits) {
    // 33 pixels a row: the mask rows take 8 bytes; the last pixel's bit opens the second word.
    std::vector<bool> masked(33 * 2, false);
    masked[32] = true;      // top row, last pixel
    masked[33 + 0] = true;  // bottom row, first pixel
    const std::vector<QImage> images =
        decode(icoFile({iconBitmap(33, 2, 8, {0xFFFFFF}, std::vector<uint32_t>(66, 0), masked)}));
    ASSERT_EQ(images.size(), 1u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 33; ++x)
            EXPECT_EQ(qAlpha(images[0].pixel(x, y)), masked[static_cast<size_t>(y) * 33 + x] ? 0 : 255)
                << x << "," << y;
}

TEST(DecodeIco, PngImagesKeepTheirAlphaAndEveryImageComesInOrder) {
    QImage png(4, 3, QImage::Format_ARGB32);
    png.fill(qRgba(10, 20, 30, 128));
    QByteArray stream;
    QBuffer buffer(&stream);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(png.save(&buffer, "PNG"));
    const Bytes pngBytes(stream.begin(), stream.end());
    const Bytes bitmap = iconBitmap(2, 2, 8, {0x00FF00}, {0, 0, 0, 0}, {false, false, false, false});

    const std::vector<QImage> images = decode(icoFile({bitmap, pngBytes}));
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].size(), QSize(2, 2));
    EXPECT_EQ(images[1].size(), QSize(4, 3));
    EXPECT_EQ(images[1].format(), QImage::Format_ARGB32);
    EXPECT_EQ(images[1].pixel(3, 2), qRgba(10, 20, 30, 128));
}

TEST(DecodeIco, MalformedFilesAndImagesAreLeftOut) {
    const Bytes good = iconBitmap(2, 2, 8, {0x00FF00}, {0, 0, 0, 0}, {false, false, false, false});
    const Bytes file = icoFile({good});
    Bytes cursor = file;
    cursor[2] = 2;                                                      // a cursor file
    Bytes shortImage = icoFile({Bytes(good.begin(), good.end() - 4)});  // its mask cut short
    Bytes pastTheEnd = file;
    pastTheEnd[6 + 12] = 0xF0;  // the image's offset beyond the file
    Bytes twoEntriesOneThere(file.begin(), file.begin() + 6 + 16);
    twoEntriesOneThere[4] = 2;  // the directory says two, and the data ends after the first entry
    Bytes compressed = good;
    compressed[16] = 1;  // BI_RLE8
    // A colour index beyond the table: malformed to the artwork's decoder, and so here.
    const Bytes pastTheTable = iconBitmap(2, 1, 4, {0x000000, 0xFFFFFF}, {1, 3}, {false, false});

    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"a header alone", Bytes(file.begin(), file.begin() + 6)},
        {"a cursor", cursor},
        {"an image cut short", shortImage},
        {"an image past the end", pastTheEnd},
        {"entries past the end", twoEntriesOneThere},
        {"a compressed bitmap", icoFile({compressed})},
        {"an index past the colour table", icoFile({pastTheTable})},
    };
    for (const Case& c : cases) EXPECT_TRUE(decode(c.bytes).empty()) << c.what;
    EXPECT_TRUE(decodeIco(nullptr, 100).empty()) << "no data";
    EXPECT_EQ(decode(icoFile({Bytes{1, 2, 3}, good})).size(), 1u) << "a bad image does not cost the good one after it";
}

TEST(DecodeIco, TheProgramsIconIsTransparentWhereItsMaskSaysSo) {
    const res::Blob blob = res::icon(101);
    ASSERT_NE(blob.data, nullptr);
    const std::vector<QImage> images = decodeIco(blob.data, blob.size);
    ASSERT_EQ(images.size(), 1u);
    const QImage& image = images[0];
    ASSERT_EQ(image.size(), QSize(32, 32));
    // The mask's 32 rows of 4 bytes end the file's one image, bottom row first.
    const uint8_t* mask = blob.data + blob.size - 32 * 4;
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool masked = (mask[(31 - y) * 4 + x / 8] >> (7 - x % 8) & 1) != 0;
            EXPECT_EQ(qAlpha(image.pixel(x, y)), masked ? 0 : 255) << x << "," << y;
            opaque += masked ? 0 : 1;
        }
    EXPECT_GT(opaque, 32 * 32 / 2) << "the disc covers most of the square";
}

}  // namespace
}  // namespace tw::qt::test
