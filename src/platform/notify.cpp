// The tray record's tip, read back for records and backends.
#include "platform/platform.h"

namespace tw {

std::string NotifyIconData::tip() const {
    std::string out;
    for (size_t i = 24; i < kSize && bytes[i] != 0; ++i) out.push_back(static_cast<char>(bytes[i]));
    return out;
}

}  // namespace tw
