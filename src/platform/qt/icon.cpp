// The .ico reader.
#include "platform/qt/icon.h"

#include "resources/resources.h"

namespace tw::qt {

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : d_(data), n_(size) {}
    bool has(size_t offset, size_t count) const { return offset <= n_ && count <= n_ - offset; }
    uint32_t u8(size_t o) const { return d_[o]; }
    uint32_t u16(size_t o) const { return uint32_t{d_[o]} | uint32_t{d_[o + 1]} << 8; }
    uint32_t u32(size_t o) const { return u16(o) | u16(o + 2) << 16; }
    const uint8_t* at(size_t o) const { return d_ + o; }

private:
    const uint8_t* d_;
    size_t n_;
};

// One image stored as a bitmap: header with the doubled height, colour table, colour rows,
// mask rows; rows bottom-up, each padded to 32 bits.
QImage decodeBitmapImage(const Reader& r, size_t base, size_t length) {
    if (!r.has(base, 40) || length < 40) return {};
    const uint32_t headerSize = r.u32(base);
    const auto width = static_cast<int32_t>(r.u32(base + 4));
    const auto doubled = static_cast<int32_t>(r.u32(base + 8));
    const uint32_t bpp = r.u16(base + 14);
    const uint32_t compression = r.u32(base + 16);
    uint32_t colours = r.u32(base + 32);
    if (headerSize < 40 || compression != 0 || width <= 0 || width > 1024 || doubled <= 0 || doubled > 2048)
        return {};
    const int32_t height = doubled / 2;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return {};
    if (bpp <= 8 && colours == 0) colours = 1u << bpp;
    if (bpp > 8) colours = 0;
    if (colours > 256) return {};

    const size_t table = base + headerSize;
    const size_t colourRows = table + size_t{colours} * 4;
    const size_t colourStride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    const size_t maskRows = colourRows + colourStride * static_cast<size_t>(height);
    const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t end = maskRows + maskStride * static_cast<size_t>(height);
    if (!r.has(base, end - base) || end - base > length) return {};

    auto colourAt = [&](uint32_t index) -> QRgb {
        if (index >= colours) return qRgb(0, 0, 0);
        const size_t o = table + size_t{index} * 4;
        return qRgb(static_cast<int>(r.u8(o + 2)), static_cast<int>(r.u8(o + 1)), static_cast<int>(r.u8(o)));
    };

    // A 32-bit image whose alpha is all zero is an old one: its mask says what is transparent.
    bool useAlpha = false;
    if (bpp == 32)
        for (int32_t y = 0; y < height && !useAlpha; ++y)
            for (int32_t x = 0; x < width && !useAlpha; ++x)
                useAlpha = r.u8(colourRows + colourStride * static_cast<size_t>(y) + static_cast<size_t>(x) * 4 + 3) != 0;

    QImage out(width, height, QImage::Format_ARGB32);
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = colourRows + colourStride * static_cast<size_t>(height - 1 - y);
        const size_t mrow = maskRows + maskStride * static_cast<size_t>(height - 1 - y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int32_t x = 0; x < width; ++x) {
            const auto ux = static_cast<size_t>(x);
            QRgb c = 0;
            switch (bpp) {
                case 1: c = colourAt(r.u8(row + ux / 8) >> (7 - ux % 8) & 1); break;
                case 4: c = colourAt(r.u8(row + ux / 2) >> (ux % 2 == 0 ? 4 : 0) & 0xF); break;
                case 8: c = colourAt(r.u8(row + ux)); break;
                case 24:
                    c = qRgb(static_cast<int>(r.u8(row + ux * 3 + 2)), static_cast<int>(r.u8(row + ux * 3 + 1)),
                             static_cast<int>(r.u8(row + ux * 3)));
                    break;
                default:
                    c = qRgba(static_cast<int>(r.u8(row + ux * 4 + 2)), static_cast<int>(r.u8(row + ux * 4 + 1)),
                              static_cast<int>(r.u8(row + ux * 4)),
                              useAlpha ? static_cast<int>(r.u8(row + ux * 4 + 3)) : 255);
                    break;
            }
            const bool masked = (r.u8(mrow + ux / 8) >> (7 - ux % 8) & 1) != 0;
            if (!useAlpha && masked) c = qRgba(0, 0, 0, 0);
            line[x] = c;
        }
    }
    return out;
}

}  // namespace

std::vector<QImage> decodeIco(const uint8_t* data, size_t size) {
    std::vector<QImage> images;
    const Reader r(data, size);
    if (data == nullptr || !r.has(0, 6) || r.u16(0) != 0 || r.u16(2) != 1) return images;
    const uint32_t count = r.u16(4);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + size_t{i} * 16;
        if (!r.has(entry, 16)) break;
        const uint32_t length = r.u32(entry + 8);
        const uint32_t offset = r.u32(entry + 12);
        if (!r.has(offset, length)) continue;
        QImage image;
        static constexpr uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
        if (length >= 4 && std::equal(kPng, kPng + 4, r.at(offset)))
            image = QImage::fromData(r.at(offset), static_cast<int>(length), "PNG");  // PNG is built into QtGui
        else
            image = decodeBitmapImage(r, offset, length);
        if (!image.isNull()) images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    return images;
}

QIcon loadIconResource(int id) {
    const res::Blob blob = res::icon(id);
    QIcon icon;
    for (const QImage& image : decodeIco(blob.data, blob.size)) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

}  // namespace tw::qt
