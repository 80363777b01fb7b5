// One clock per settings file on Linux: a lock file in the user's runtime folder, named after
// the settings file's path and held with flock (so a killed clock never blocks a start), and a
// socket beside it on which the clock that holds the lock hears "show yourself".
#pragma once

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace tw::qt {

class SingleClock {
public:
    SingleClock();
    ~SingleClock();
    SingleClock(const SingleClock&) = delete;
    SingleClock& operator=(const SingleClock&) = delete;

    // Takes the claim on the settings file at `path` until the program ends; false when
    // another program holds it. Where no runtime folder can be had, every claim succeeds.
    // `onShowAsked` runs, on the event loop, for each request of a later start.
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
