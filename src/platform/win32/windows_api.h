// The Windows headers as the backend includes them: always after the seam, lean, wide, and
// without the min and max macros. The backend's code lives in namespace tw_win32, outside tw, so that
// HWND, POINT and SYSTEMTIME always mean the Windows types; the core's records of the same
// names are spelled tw::HWND, tw::POINT and tw::SYSTEMTIME.
#pragma once

#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// The wide functions by default; the ANSI ones are named with their A where the clock needs them.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdint>

namespace tw_win32 {

// The core keeps window, icon and region handles in 32 bits: the significant bits of user
// and GDI handles on 64-bit Windows. These widen them back (sign-extended) and narrow them.
template <typename Handle>
Handle toHandle(int32_t h) {
    return reinterpret_cast<Handle>(static_cast<intptr_t>(h));
}
inline HWND toHwnd(tw::HWND h) { return toHandle<HWND>(h); }
inline int32_t fromHandle(const void* h) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(h)); }

}  // namespace tw_win32
