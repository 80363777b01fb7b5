// The icon for desktop themes: the same geometry as icon 101, drawn anti-aliased at any size
// in full greys with alpha, and written as a PNG (8-bit RGBA, zlib-compressed rows); and the
// Windows program's icon file with all its sizes.
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "art.h"

namespace artgen {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

std::vector<uint8_t> iconRgba(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    const double scale = 32.0 / size;  // icon 101's pixels per pixel of this size
    const int n = std::max(4, static_cast<int>(std::ceil(8 * scale)));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            double sum = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    // In icon 101's coordinates, whose pixel centres are whole numbers.
                    const double px = (x + (i + 0.5) / n) * scale - 0.5;
                    const double py = (y + (j + 0.5) / n) * scale - 0.5;
                    if (!iconInside(px, py)) continue;
                    ++hits;
                    sum += toLinear(iconAt(px, py));
                }
            }
            if (hits == 0) continue;
            const auto grey = static_cast<uint8_t>(std::lround(std::clamp(toSrgb(sum / hits), 0.0, 255.0)));
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = static_cast<uint8_t>(std::lround(255.0 * hits / (n * n)));
        }
    }
    return rgba;
}

namespace {

void putLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

// One 32-bit icon image: BITMAPINFOHEADER (height counting the mask), BGRA rows bottom first,
// then the AND mask, set where the pixel is wholly transparent.
std::vector<uint8_t> iconDib(int size, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    const auto s = static_cast<uint32_t>(size);
    const uint32_t maskStride = (s + 31) / 32 * 4;
    putLe32(out, 40);
    putLe32(out, s);
    putLe32(out, 2 * s);
    putLe16(out, 1);
    putLe16(out, 32);
    putLe32(out, 0);
    putLe32(out, s * s * 4 + maskStride * s);
    for (int i = 0; i < 4; ++i) putLe32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < size; ++x)
            if (rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] == 0) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> icoSetFile(const IconImage& icon) {
    // The first image as icoFile writes it, behind a directory of them all.
    const std::vector<uint8_t> single = icoFile(icon);
    std::vector<std::vector<uint8_t>> images{std::vector<uint8_t>(single.begin() + 22, single.end())};
    for (const int size : kWindowsIconSizes)
        images.push_back(size == 256 ? pngFile(size, size, iconRgba(size)) : iconDib(size, iconRgba(size)));
    std::vector<uint8_t> out;
    const auto count = static_cast<uint32_t>(images.size());
    putLe16(out, 0);
    putLe16(out, 1);
    putLe16(out, count);
    uint32_t offset = 6 + 16 * count;
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = i == 0 ? 32 : kWindowsIconSizes[i - 1];
        out.push_back(static_cast<uint8_t>(size == 256 ? 0 : size));  // 0 stands for 256
        out.push_back(static_cast<uint8_t>(size == 256 ? 0 : size));
        out.push_back(i == 0 ? 16 : 0);  // colours in the table: none beyond 8 bits
        out.push_back(0);
        putLe16(out, 1);
        putLe16(out, i == 0 ? 4 : 32);
        putLe32(out, static_cast<uint32_t>(images[i].size()));
        putLe32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

std::vector<uint8_t> pngFile(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);  // no filter
        const auto* row = &rgba[static_cast<size_t>(y) * width * 4];
        rows.insert(rows.end(), row, row + static_cast<size_t>(width) * 4);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9);
    packed.resize(packedSize);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace artgen
