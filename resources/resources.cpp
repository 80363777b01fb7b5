// The lookup of the embedded artwork by resource number; the bytes themselves are generated
// from the committed files by embed.cmake.
#include "resources/resources.h"

namespace tw::res {

namespace embedded {
#define TW_EMBEDDED(name)        \
    extern const uint8_t name[]; \
    extern const size_t name##_size;
TW_EMBEDDED(bitmap101_bmp)
TW_EMBEDDED(bitmap102_bmp)
TW_EMBEDDED(bitmap103_bmp)
TW_EMBEDDED(bitmap104_bmp)
TW_EMBEDDED(bitmap105_bmp)
TW_EMBEDDED(bitmap106_bmp)
TW_EMBEDDED(bitmap107_bmp)
TW_EMBEDDED(icon101_ico)
#undef TW_EMBEDDED
}  // namespace embedded

Blob bitmap(int id) {
    using namespace embedded;
    static const Blob kBitmaps[] = {
        {bitmap101_bmp, bitmap101_bmp_size}, {bitmap102_bmp, bitmap102_bmp_size}, {bitmap103_bmp, bitmap103_bmp_size},
        {bitmap104_bmp, bitmap104_bmp_size}, {bitmap105_bmp, bitmap105_bmp_size}, {bitmap106_bmp, bitmap106_bmp_size},
        {bitmap107_bmp, bitmap107_bmp_size},
    };
    if (id < 101 || id > 107) return {};
    return kBitmaps[id - 101];
}

Blob icon(int id) {
    if (id == 101) return {embedded::icon101_ico, embedded::icon101_ico_size};
    return {};
}

}  // namespace tw::res
