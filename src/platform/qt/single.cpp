// The one-clock claim: flock on "<folder>/tarnwell-<hash>.lock", and a Unix socket
// "<folder>/tarnwell-<hash>.sock" that the holder listens on. The folder is the user's own
// ($XDG_RUNTIME_DIR, else the user's settings folder), so no one else can take the names.
#include "platform/qt/single.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/claimname.h"
#include "platform/files.h"
#include "platform/qt/platform.h"

namespace tw::qt {

std::string canonicalPath(const std::string& path) {
    std::string head = path, tail;
    for (;;) {
        char resolved[PATH_MAX];
        if (realpath(head.empty() ? "." : head.c_str(), resolved) != nullptr) {
            std::string out = resolved;
            if (!tail.empty() && out.back() != '/') out += '/';
            return out + tail;
        }
        const size_t slash = head.rfind('/');
        if (slash == std::string::npos || head == "/") return path;
        const std::string name = head.substr(slash + 1);
        if (!name.empty()) tail = tail.empty() ? name : name + "/" + tail;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
}

bool ownFolder(const std::string& folder, unsigned refused) {
    struct stat st {};
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & refused) == 0;
}

std::string claimFolder(const char* runtime, const std::string& fallback) {
    if (runtime != nullptr && runtime[0] == '/' && ownFolder(runtime, 077)) return runtime;
    if (!fallback.empty() && files::createFolders(fallback) && ownFolder(fallback, 022)) return fallback;
    return {};
}

namespace {

// The user's own settings folder, where the claim lives when the runtime folder will not do.
std::string fallbackFolder() {
    const std::string config = files::configHome();
    return config.empty() ? config : config + (config.back() == '/' ? "" : "/") + "tarnwell";
}

// "<claim folder>/tarnwell-<hash>", or empty when there is no claim folder.
std::string basePath(const std::string& settingsPath) {
    const std::string folder = claimFolder(std::getenv("XDG_RUNTIME_DIR"), fallbackFolder());
    if (folder.empty()) return {};
    return folder + "/" + claimName(canonicalPath(settingsPath));
}

void sayUnguarded(const std::string& why) {
    std::fprintf(stderr, "tarnwell: %s: a second clock on the same settings could start\n", why.c_str());
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

}  // namespace

SingleClock::SingleClock() = default;

SingleClock::~SingleClock() {
    notifier_.reset();
    if (listenFd_ >= 0) close(listenFd_);
    if (lockFd_ >= 0) close(lockFd_);
}

bool SingleClock::claim(const std::string& path, std::function<void()> onShowAsked) {
    const std::string base = basePath(path);
    if (base.empty()) {
        sayUnguarded("no folder of your own for the one-clock claim (XDG_RUNTIME_DIR, \"" + fallbackFolder() + "\")");
        return true;
    }
    const int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        sayUnguarded("cannot make \"" + base + ".lock\": " + std::strerror(errno));
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return false;
        sayUnguarded("cannot lock \"" + base + ".lock\": " + std::strerror(error));
        return true;
    }
    lockFd_ = fd;  // the lock goes with the process, however it ends
    onShowAsked_ = std::move(onShowAsked);

    // Only the lock's holder binds the socket, so one left by a killed clock can go.
    const std::string socketPath = base + ".sock";
    sockaddr_un address{};
    if (!socketAddress(socketPath, address)) return true;
    unlink(socketPath.c_str());
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return true;
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(s, 4) != 0) {
        close(s);
        return true;
    }
    listenFd_ = s;
    notifier_ = std::make_unique<QSocketNotifier>(s, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        // A connection is the request; nothing is read from it.
        for (int c; (c = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            close(c);
            if (onShowAsked_) onShowAsked_();
        }
    });
    return true;
}

void SingleClock::signal(const std::string& path) {
    const std::string base = basePath(path);
    sockaddr_un address{};
    if (base.empty() || !socketAddress(base + ".sock", address)) return;
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    const timeval limit{1, 0};  // a clock too busy to accept is not waited for long
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    (void)connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(s);
}

bool QtPlatform::ClaimSettingsFile(const std::string& path) {
    return single_.claim(path, [this] { deliver([](FormEvents& e) { e.Form_ShowAsked(); }); });
}

void QtPlatform::SignalRunningClock(const std::string& path) { SingleClock::signal(path); }

}  // namespace tw::qt
