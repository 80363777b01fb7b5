// The bitmap decoder behind LoadResPicture: the device-independent bitmaps of the artwork,
// read either from a BMP file or from the bare BITMAPINFOHEADER form of a resource.
#include "platform/bmp.h"

namespace tw {

namespace {

constexpr uint32_t kBI_RGB = 0;
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr int32_t kMaxSide = 1 << 15;  // far beyond any artwork; keeps the arithmetic small

uint32_t u16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }
int32_t i32(const uint8_t* p) { return static_cast<int32_t>(u32(p)); }

}  // namespace

bool decodeBmp(const uint8_t* data, size_t size, Surface& out, size_t* pixelsEnd) {
    if (data == nullptr) return false;
    // The file form puts a 14-byte header, with the offset of the pixels, before the DIB.
    const bool file = size >= 2 && data[0] == 'B' && data[1] == 'M';
    const size_t dibStart = file ? kFileHeaderSize : 0;
    if (size < dibStart + kInfoHeaderSize) return false;
    const uint8_t* dib = data + dibStart;
    const uint32_t headerSize = u32(dib);
    // BITMAPINFOHEADER or one of its longer successors (V4, V5), whose extra fields BI_RGB ignores.
    if (headerSize < kInfoHeaderSize || headerSize > size - dibStart) return false;
    const int32_t width = i32(dib + 4);
    const int32_t heightField = i32(dib + 8);
    const uint32_t planes = u16(dib + 12);
    const uint32_t bpp = u16(dib + 14);
    const uint32_t compression = u32(dib + 16);
    const uint32_t colorsUsed = u32(dib + 32);
    if (width <= 0 || width > kMaxSide || heightField == 0 || heightField < -kMaxSide || heightField > kMaxSide)
        return false;
    if (planes != 1 || compression != kBI_RGB) return false;
    if (bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    const bool topDown = heightField < 0;
    const int32_t height = topDown ? -heightField : heightField;

    // The colour table follows the header: as many entries as biClrUsed says (all 2^bpp when
    // it says 0) for 4 and 8 bits; 24 and 32 bits use none but may still carry biClrUsed.
    const size_t tableEntries = bpp <= 8 ? (colorsUsed == 0 ? size_t{1} << bpp : colorsUsed) : colorsUsed;
    if (bpp <= 8 && tableEntries > (size_t{1} << bpp)) return false;
    if (tableEntries > 256) return false;
    const size_t tableStart = dibStart + headerSize;
    if (size - tableStart < 4 * tableEntries) return false;
    std::vector<uint32_t> table(bpp <= 8 ? tableEntries : 0);
    for (size_t i = 0; i < table.size(); ++i) {
        const uint8_t* q = data + tableStart + 4 * i;  // RGBQUAD: blue, green, red, reserved
        table[i] = rgb(q[2], q[1], q[0]);
    }

    const size_t pixelStart = file ? u32(data + 10) : tableStart + 4 * tableEntries;
    const size_t stride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    if (pixelStart < tableStart + 4 * table.size() || pixelStart > size ||
        (size - pixelStart) / stride < static_cast<size_t>(height))
        return false;

    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* line = data + pixelStart + stride * row;
        const int32_t y = topDown ? row : height - 1 - row;
        uint32_t* target = pixels.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            if (bpp == 24 || bpp == 32) {
                const uint8_t* q = line + static_cast<size_t>(x) * (bpp / 8);
                target[x] = rgb(q[2], q[1], q[0]);
                continue;
            }
            const size_t index = bpp == 8 ? line[x] : (x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 0xF);
            if (index >= table.size()) return false;
            target[x] = table[index];
        }
    }
    out.width = width;
    out.height = height;
    out.pixels = std::move(pixels);
    if (pixelsEnd != nullptr) *pixelsEnd = pixelStart + stride * static_cast<size_t>(height);
    return true;
}

}  // namespace tw
