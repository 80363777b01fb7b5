// The tray record as Shell_NotifyIconA takes it. The core fills 89 bytes in the 32-bit layout
// (six 32-bit words and a 65-byte tip); a 64-bit program hands the shell a NOTIFYICONDATAA of
// the first version's layout, with pointer-sized handles, built from those bytes.
#pragma once

#include "platform/win32/windows_api.h"

#include <shellapi.h>

namespace tw_win32 {

// cbSize of the first version's layout (NOTIFYICONDATAA_V1_SIZE), whatever the record says;
// hWnd, uID, uCallbackMessage and hIcon from the record, its handles sign-extended; of uFlags
// the three flags that layout knows (NIF_MESSAGE, NIF_ICON, NIF_TIP); the tip up to its first
// NUL, cut to the 63 characters that the layout's 64-byte tip holds.
NOTIFYICONDATAA toNotifyIconData(const tw::NotifyIconData& record);

}  // namespace tw_win32
