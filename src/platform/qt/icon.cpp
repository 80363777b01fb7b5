// The .ico reader.
#include "platform/qt/icon.h"

#include <algorithm>

#include "platform/bmp.h"
#include "resources/resources.h"

namespace tw::qt {

namespace {

uint32_t u16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

// One image stored as a bitmap: a bitmap's header with the doubled height, its colour table
// and colour rows (decoded by decodeBmp, by the same rules as the artwork), then the 1-bit AND
// mask's rows, bottom-up, each padded to 32 bits, a set bit transparent.
QImage decodeBitmapImage(const uint8_t* data, size_t length) {
    constexpr size_t kHeaderSize = 40;
    if (length < kHeaderSize) return {};
    const auto doubled = static_cast<int32_t>(u32(data + 8));
    if (doubled <= 0) return {};  // always bottom-up
    const int32_t height = doubled / 2;
    std::vector<uint8_t> colour(data, data + length);
    for (size_t i = 0; i < 4; ++i) colour[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
    Surface image;
    size_t maskStart = 0;
    if (height == 0 || !decodeBmp(colour.data(), colour.size(), image, &maskStart)) return {};
    const size_t maskStride = (static_cast<size_t>(image.width) + 31) / 32 * 4;
    if ((length - maskStart) / maskStride < static_cast<size_t>(height)) return {};

    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* mask = data + maskStart + maskStride * static_cast<size_t>(image.height - 1 - y);
        const uint32_t* from = image.pixels.data() + static_cast<size_t>(y) * image.width;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int32_t x = 0; x < image.width; ++x) {
            const bool masked = (mask[x / 8] >> (7 - x % 8) & 1) != 0;
            line[x] = masked ? qRgba(0, 0, 0, 0) : 0xFF000000u | from[x];
        }
    }
    return out;
}

}  // namespace

std::vector<QImage> decodeIco(const uint8_t* data, size_t size) {
    std::vector<QImage> images;
    if (data == nullptr || size < 6 || u16(data) != 0 || u16(data + 2) != 1) return images;
    const uint32_t count = u16(data + 4);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + size_t{i} * 16;
        if (entry + 16 > size) break;
        const uint32_t length = u32(data + entry + 8);
        const uint32_t offset = u32(data + entry + 12);
        if (offset > size || length > size - offset) continue;
        const uint8_t* image = data + offset;
        QImage decoded;
        static constexpr uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
        if (length >= 4 && std::equal(kPng, kPng + 4, image))
            decoded = QImage::fromData(image, static_cast<int>(length), "PNG");  // PNG is built into QtGui
        else decoded = decodeBitmapImage(image, length);
        if (!decoded.isNull()) images.push_back(decoded.convertToFormat(QImage::Format_ARGB32));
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
