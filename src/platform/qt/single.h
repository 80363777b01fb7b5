// One clock per settings file on Linux: a lock file named after the settings file's path and
// held with flock (so a killed clock never blocks a start), and a socket beside it on which the
// clock that holds the lock hears "show yourself". Both live in a folder that the user alone
// owns: the runtime folder, else the user's own settings folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace tw::qt {

// The path in the one spelling its file has: the longest part of it that exists resolved
// (links, "..", relative parts), the rest as given; so that every spelling of one file, made
// yet or not, gives one claim.
std::string canonicalPath(const std::string& path);

// Whether `folder` is a folder (not a link to one) of the effective user's own that no one
// else may write in (`refused`: the mode bits that must be clear, 077 for a runtime folder).
bool ownFolder(const std::string& folder, unsigned refused);

// Where the claim lives: `runtime` ($XDG_RUNTIME_DIR) when it is an absolute path to a folder
// of the user's own with mode 0700, else `fallback` (the user's own settings folder, made 0700
// when missing) when it is the user's own and no one else may write in it; "" when neither is.
std::string claimFolder(const char* runtime, const std::string& fallback);

class SingleClock {
public:
    SingleClock();
    ~SingleClock();
    SingleClock(const SingleClock&) = delete;
    SingleClock& operator=(const SingleClock&) = delete;

    // Takes the claim on the settings file at `path` until the program ends; false when
    // another program holds it. Where no folder of the user's own can be had, or the lock file
    // cannot be made, every claim succeeds, and that is said on stderr. `onShowAsked` runs, on
    // the event loop, for each request of a later start.
    bool claim(const std::string& path, std::function<void()> onShowAsked);
    // Asks the program that holds the claim on `path` to show itself; does not wait.
    static void signal(const std::string& path);

private:
    int lockFd_ = -1;
    int listenFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onShowAsked_;
};

}  // namespace tw::qt
