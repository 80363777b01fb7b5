// Translating the core's tray record into the shell's.
#include "platform/win32/tray.h"

#include <algorithm>
#include <cstring>

namespace tw_win32 {

NOTIFYICONDATAA toNotifyIconData(const tw::NotifyIconData& record) {
    NOTIFYICONDATAA d{};
    d.cbSize = NOTIFYICONDATAA_V1_SIZE;
    d.hWnd = toHwnd(record.hWnd());
    d.uID = record.uID();
    d.uFlags = record.uFlags() & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
    d.uCallbackMessage = record.uCallbackMessage();
    d.hIcon = toHandle<HICON>(record.hIcon());
    const std::string tip = record.tip();
    constexpr size_t kTipBytes = 64;  // szTip of the first version's layout, NUL included
    std::memcpy(d.szTip, tip.data(), std::min(tip.size(), kTipBytes - 1));
    return d;
}

}  // namespace tw_win32
