// Fixtures of the tests that work on real files on a POSIX system: a scratch folder, and another
// process that holds a lock on a file until the test lets it go.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace tw::test {

// A new empty folder under /tmp, removed with all it holds at the end of the scope.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        char name[] = "/tmp/tarnwell-test-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// Another process holding a flock (`how`: LOCK_SH or LOCK_EX) on the file at `path`, from the
// constructor on until end() (or for 10 s at most); pid is -1 when it could not take it.
struct LockHolder {
    pid_t pid = -1;
    int release = -1;
    LockHolder(const std::string& path, int how) {
        int ready[2], hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(hold[1]);
            ::close(ready[0]);
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const bool held = fd >= 0 && ::flock(fd, how) == 0;
            (void)::write(ready[1], held ? "y" : "n", 1);
            pollfd wait{hold[0], POLLIN, 0};
            (void)::poll(&wait, 1, 10000);  // until the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        release = hold[1];
        char c = 'n';
        if (::read(ready[0], &c, 1) != 1 || c != 'y') pid = -1;
        ::close(ready[0]);
    }
    // Whether some process holds a lock on the file.
    static bool held(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return taken;
    }
    void end() {
        if (release >= 0) ::close(release);
        release = -1;
        int status = 0;
        if (pid > 0) ::waitpid(pid, &status, 0);
        pid = -1;
    }
    ~LockHolder() { end(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
};

}  // namespace tw::test
