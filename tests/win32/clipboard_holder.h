// Another program that holds the clipboard, for the tests: a thread of its own opens it for a
// window of that thread and keeps it open until it is told to let go (or until it goes).
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/win32/windows_api.h"

namespace tw_win32::test {

class ClipboardHolder {
public:
    ClipboardHolder() : thread_([this] { hold(); }) {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return holding_; });
    }
    ~ClipboardHolder() {
        letGo();
        thread_.join();
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;
    // Closes the clipboard now, or, with a delay, that long from now (the call returns at once).
    void letGo(DWORD afterMs = 0) {
        {
            const std::lock_guard lock(m_);
            if (letGo_) return;  // told already
            letGoAfterMs_ = afterMs;
            letGo_ = true;
        }
        cv_.notify_all();
    }
    bool opened() const { return opened_; }

private:
    void hold() {
        // Opened for a window of this thread, as another program holds it.
        const HWND window =
            ::CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        const bool opened = window != nullptr && ::OpenClipboard(window) != FALSE;
        std::unique_lock lock(m_);
        opened_ = opened;
        holding_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return letGo_; });
        if (letGoAfterMs_ > 0) ::Sleep(letGoAfterMs_);
        if (opened) ::CloseClipboard();
        if (window != nullptr) ::DestroyWindow(window);
    }

    std::mutex m_;
    std::condition_variable cv_;
    bool holding_ = false, letGo_ = false, opened_ = false;
    DWORD letGoAfterMs_ = 0;
    std::thread thread_;
};

}  // namespace tw_win32::test
