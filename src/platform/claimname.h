// The name that every backend derives from a settings file's path for its one-clock claim:
// the same path gives the same name in every program, different paths different names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tw {

// "tarnwell-" and 16 hex digits of the 64-bit FNV-1a hash of the path's bytes. The caller
// hands the path in the one spelling its system gives a file (absolute, folded as needed).
inline std::string claimName(const std::string& path) {
    uint64_t h = 0xcbf29ce484222325u;
    for (const unsigned char c : path) {
        h ^= c;
        h *= 0x100000001b3u;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string("tarnwell-") + hex;
}

}  // namespace tw
