// The one-clock claim: flock on "<runtime>/tarnwell-<hash>.lock", and a Unix socket
// "<runtime>/tarnwell-<hash>.sock" that the holder listens on. The runtime folder is the
// user's own ($XDG_RUNTIME_DIR, or Qt's private fallback), so no one else can take the names.
#include "platform/qt/single.h"

#include <QSocketNotifier>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/claimname.h"
#include "platform/qt/platform.h"

namespace tw::qt {

namespace {

// The path with its folder resolved (links, "..", relative parts), so that every spelling of
// one file gives one name; the file itself need not exist yet.
std::string canonical(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) return path;
    std::string out = resolved;
    if (out.back() != '/') out += '/';
    return out + name;
}

// "<runtime folder>/tarnwell-<hash>", or empty when there is no runtime folder.
std::string basePath(const std::string& settingsPath) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    return runtime.toStdString() + "/" + claimName(canonical(settingsPath));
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
    if (base.empty()) return true;
    const int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // the folder refuses: the clock runs unguarded
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return !held;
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
