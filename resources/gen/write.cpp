// The file formats the artwork is stored in: BMP files with a colour table, and the icon as
// an .ico file (one 32 x 32 image of 16 colours with its AND mask).
#include <cassert>
#include <cmath>

#include "art.h"

namespace artgen {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Bytes of one row of `bpp`-bit pixels, padded to whole 32-bit words as every DIB row is.
uint32_t stride(int width, int bpp) { return static_cast<uint32_t>((width * bpp + 31) / 32 * 4); }

// BITMAPINFOHEADER, its colour table (RGBQUAD entries) and the rows, bottom row first.
// `heightField` is what biHeight says (an icon's counts its mask as well); `extraBytes` is
// image data that follows the rows (the icon's mask), counted in biSizeImage.
void putDib(std::vector<uint8_t>& out, const Indexed& image, int heightField, uint32_t extraBytes) {
    assert(image.bitsPerPixel == 4 || image.bitsPerPixel == 8);
    assert(image.palette.size() <= (size_t{1} << image.bitsPerPixel));
    const uint32_t rowBytes = stride(image.width, image.bitsPerPixel);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(image.width));
    put32(out, static_cast<uint32_t>(heightField));
    put16(out, 1);  // planes
    put16(out, static_cast<uint32_t>(image.bitsPerPixel));
    put32(out, 0);  // BI_RGB
    put32(out, rowBytes * static_cast<uint32_t>(image.height) + extraBytes);
    put32(out, 3780);  // 96 dots per inch, in pixels per metre
    put32(out, 3780);
    put32(out, static_cast<uint32_t>(image.palette.size()));
    put32(out, 0);  // all colours important
    for (const Rgb& c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t index = image.at(x, y);
            assert(index < image.palette.size());
            if (image.bitsPerPixel == 8) row[x] = index;
            else row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

}  // namespace

std::vector<Rgb> ramp(Rgb low, Rgb high, int levels) {
    std::vector<Rgb> out;
    auto mix = [](uint8_t a, uint8_t b, double t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    for (int i = 0; i < levels; ++i) {
        const double t = levels == 1 ? 0.0 : static_cast<double>(i) / (levels - 1);
        out.push_back({mix(low.r, high.r, t), mix(low.g, high.g, t), mix(low.b, high.b, t)});
    }
    return out;
}

std::vector<uint8_t> bmpFile(const Indexed& image) {
    std::vector<uint8_t> dib;
    putDib(dib, image, image.height, 0);
    const uint32_t offBits = 14 + 40 + 4 * static_cast<uint32_t>(image.palette.size());
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, 14 + static_cast<uint32_t>(dib.size()));
    put32(out, 0);  // reserved
    put32(out, offBits);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::vector<uint8_t> icoFile(const IconImage& icon) {
    const Indexed& image = icon.image;
    assert(image.width == 32 && image.height == 32 && image.bitsPerPixel == 4);
    // The AND mask: one bit per pixel, set where the picture is transparent, bottom row first.
    const uint32_t maskStride = stride(image.width, 1);
    std::vector<uint8_t> mask;
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < image.width; ++x)
            if (icon.transparent[static_cast<size_t>(y) * image.width + x]) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        mask.insert(mask.end(), row.begin(), row.end());
    }
    std::vector<uint8_t> dib;
    putDib(dib, image, 2 * image.height, static_cast<uint32_t>(mask.size()));
    dib.insert(dib.end(), mask.begin(), mask.end());

    std::vector<uint8_t> out;
    put16(out, 0);  // ICONDIR: reserved, type 1 (icon), one image
    put16(out, 1);
    put16(out, 1);
    out.push_back(static_cast<uint8_t>(image.width));  // ICONDIRENTRY
    out.push_back(static_cast<uint8_t>(image.height));
    out.push_back(16);  // colours
    out.push_back(0);
    put16(out, 1);  // planes
    put16(out, 4);  // bits per pixel
    put32(out, static_cast<uint32_t>(dib.size()));
    put32(out, 6 + 16);  // offset of the image
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

}  // namespace artgen
