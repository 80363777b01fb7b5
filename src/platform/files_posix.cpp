// The file system on POSIX systems, for the settings' place and the autostart entry.
#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/ini.h"
#include "settings/location.h"

namespace tw::files {

namespace {

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a bare name gives ".". "/" and
// "." give themselves, which ends the recursion in createFolders.
std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        // write sets no errno when it returns 0, and callers report errno, so one is supplied.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

std::string configHome() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset. Without a password entry, home stays null or empty for
    // xdgConfigHome to handle.
    if (home == nullptr || home[0] == '\0')
        if (const passwd* user = ::getpwuid(::getuid())) home = user->pw_dir;
    return xdgConfigHome(std::getenv("XDG_CONFIG_HOME"), home);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool fileReplaceable(const std::string& path) {
    // AT_EACCESS asks for the effective user, whose rights decide the later write; the default
    // would ask for the real one.
    return fileExists(path) && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 &&
           folderWritable(parentOf(path));
}

bool folderWritable(const std::string& folder) {
    struct stat st {};
    // Making a file in a folder takes search permission (X_OK) as well as write permission.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool createFolders(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    const std::string parent = parentOf(folder);
    // Parents are made first, from the top down. For "/a/b/" the parent is "/a/b", so the mkdir of
    // "/a/b/" then meets EEXIST and the check below accepts the folder.
    if (parent != folder && !createFolders(parent)) return false;
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    // Made meanwhile by another program: good when it is a folder.
    if (errno != EEXIST) return false;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

bool copyNewFile(const std::string& from, const std::string& to) { return ini::copyNewFile(from, to); }

bool writeFile(const std::string& path, const std::string& data) {
    // Beside the target, so that the rename stays within one file system; the process id keeps two
    // programs' temporaries apart.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // Synced before the rename, so that a crash cannot leave the final name on unwritten data.
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    // Kept now because close and unlink may change errno; a later step replaces it only if all
    // before it succeeded.
    int error = errno;
    if (::close(fd) != 0 && ok) ok = false, error = errno;
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) ok = false, error = errno;
    if (!ok) ::unlink(temporary.c_str());
    errno = error;
    return ok;
}

}  // namespace tw::files
