// The INI engine behind GetPrivateProfileIntA and WritePrivateProfileStringA on backends that
// have no Windows profile functions. It gives the results the Windows functions give, keeps
// files that Windows wrote readable and writable (UTF-16 ones with a byte order mark among
// them), never writes a value holding a line break, and replaces the file atomically. On POSIX
// systems a save writes through a symbolic link to its target, is serialized with the saves of
// other processes, and removes the temporaries that interrupted saves left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tw::ini {

// A settings file larger than this is never read (it counts as no file) nor rewritten.
inline constexpr size_t kMaxFileSize = 16u << 20;

// The key's value read as GetPrivateProfileIntA reads it; `def` when the file, section or key
// is absent or the value is empty. Only a regular file is read, without blocking: a pipe, a
// device, a folder or a file larger than kMaxFileSize counts as no file, and is reported.
int32_t getInt(const std::string& section, const std::string& key, int32_t def, const std::string& path);

// The key's value text as GetPrivateProfileStringA reads it: blanks around it and one pair of
// matching quotes dropped, "" for an empty value; no value when the file, section or key is
// absent. Read as getInt reads.
std::optional<std::string> getString(const std::string& section, const std::string& key, const std::string& path);

// Sets the key to the value as WritePrivateProfileStringA does (creating file, section and
// key as needed), in the file's own encoding. Returns false, leaving the old file intact, when
// the file cannot be written; that is reported unless the names were refused.
//
// A save never waits long for the file's lock (another clock's save, or any program that holds
// a lock on the file: 20 ms at most). When it cannot have it, the value is kept, true is
// returned, and the save is tried again by retryPendingSaves: with the values asked for later
// (the latest of each key) in one save, which every later writeString of that file tries too.
// Until then the file reads as if they were saved. The user hears once when values have waited
// for RetryPolicy::kTellAfterMs.
bool writeString(const std::string& section, const std::string& key, const std::string& value, const std::string& path);

// Whether values wait for a lock; when to try them next, in ms from now; and the try itself,
// which returns whether values still wait. The backend's event loop calls it on a timer.
bool savesPending();
int nextRetryMs();
bool retryPendingSaves();
// Gives up the values that still wait (the program ends), saying so for each file.
void abandonPendingSaves();

// When a kept save is tried again: after 50 ms, then twice as long each time up to once a
// second; the user hears of it once it has waited 5 s.
struct RetryPolicy {
    static constexpr int kFirstDelayMs = 50;
    static constexpr int kLongestDelayMs = 1000;
    static constexpr int64_t kTellAfterMs = 5000;
    // The wait before the next try, after `attempts` tries that found the lock taken.
    static int delayMs(int attempts);
    static bool tell(int64_t waitedMs) { return waitedMs >= kTellAfterMs; }
};

#ifndef _WIN32
// Copies the settings file `from` to the new file `to` (a first save's seed): nothing at `to`
// and false, with errno, when `from` is no regular file, is larger than kMaxFileSize (EFBIG)
// or cannot be read, or when `to` exists. Its temporary beside `to` has a save's name and
// lock, so that the next save removes it if the copy is cut short.
bool copyNewFile(const std::string& from, const std::string& to);
#endif

// Where the engine says why a settings file was not read or a value not saved: one sentence
// without a final full stop, naming the file and the reason. Each sentence goes out once per
// run, however often the same thing happens. With no reporter (the default) nothing is said.
using Reporter = std::function<void(const std::string& sentence)>;
void setReporter(Reporter reporter);

}  // namespace tw::ini
