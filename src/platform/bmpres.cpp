// The embedded artwork as pictures: in a file of its own, so that a program that reads its
// bitmaps from elsewhere (the Windows one, from its resources) links none of the bytes.
#include <string>

#include "platform/bmp.h"
#include "resources/resources.h"

namespace tw {

Surface loadBitmapResource(int id) {
    const res::Blob blob = res::bitmap(id);
    Surface picture;
    if (blob.data == nullptr || !decodeBmp(blob.data, blob.size, picture)) return Surface{};
    picture.name = "bitmap" + std::to_string(id);
    return picture;
}

}  // namespace tw
