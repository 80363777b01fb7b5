// The settings file cases run against this program's INI engine, and the engine's own promise
// on POSIX systems: the file is replaced atomically, keeps its mode, and a failed write leaves
// the old file and no temporary behind.
#include "platform/ini.h"

#include "ini_cases.h"

namespace tw_test {
const IniBinding kIniBinding{&tw::ini::getInt, &tw::ini::writeString, true};

// Beyond the Windows functions, which write such values raw: no value injects lines.
TEST_F(IniTest, KeepsLineBreaksAndBadNamesOut) {
    checkWrites(std::begin(kUnsafeCases), std::end(kUnsafeCases), "u");
}
}  // namespace tw_test

#ifndef _WIN32

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace tw_test {
namespace {

const std::string kOld = "[wx]\r\nwx=120\r\n[user]\r\nnote=kept\r\n";

// Root writes into read-only folders anyway; such a case runs as "nobody" for its duration.
class Unprivileged {
public:
    Unprivileged() {
        if (::geteuid() != 0) return;
        const passwd* nobody = ::getpwnam("nobody");
        dropped_ = ::seteuid(nobody ? nobody->pw_uid : 65534) == 0;
    }
    ~Unprivileged() {
        if (dropped_) (void)::seteuid(0);
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool dropped_ = false;
};

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

bool canCreateIn(const std::filesystem::path& folder) {
    const std::filesystem::path probe = folder / "probe";
    const bool created = std::ofstream(probe).good();
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return created;
}

using IniReplaceTest = IniTest;

TEST_F(IniReplaceTest, KeepsTheModeAndLeavesNoTemporary) {
    put("tarnwell.ini", kOld);
    ASSERT_EQ(::chmod(file("tarnwell.ini").c_str(), 0640), 0);
    EXPECT_TRUE(ini.write("wx", "wx", "-5", file("tarnwell.ini")));
    EXPECT_EQ(contents("tarnwell.ini"), "[wx]\r\nwx=-5\r\n[user]\r\nnote=kept\r\n");
    EXPECT_EQ(modeOf(file("tarnwell.ini")), 0640u);

    // A new file gets the usual mode, not the private one of a temporary file.
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(ini.write("seh", "seh", "-1", file("new.ini")));
    ::umask(mask);
    EXPECT_EQ(modeOf(file("new.ini")), 0644u);
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(IniReplaceTest, ReplacesByRenameAndNotForTheSameText) {
    put("tarnwell.ini", kOld);
    const ino_t before = inodeOf(file("tarnwell.ini"));
    EXPECT_TRUE(ini.write("WX", "WX", "120", file("tarnwell.ini")));
    EXPECT_EQ(inodeOf(file("tarnwell.ini")), before);
    EXPECT_TRUE(ini.write("wx", "wx", "121", file("tarnwell.ini")));
    EXPECT_NE(inodeOf(file("tarnwell.ini")), before);
}

TEST_F(IniReplaceTest, ReadOnlyFolderKeepsTheOldFile) {
    put("tarnwell.ini", kOld);
    ASSERT_EQ(::chmod(file("tarnwell.ini").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    {
        Unprivileged user;
        ASSERT_FALSE(canCreateIn(folder)) << "the folder must be read-only for this case";
        EXPECT_FALSE(ini.write("wx", "wx", "7", file("tarnwell.ini")));
        EXPECT_FALSE(ini.write("new", "k", "1", file("tarnwell.ini")));
        EXPECT_EQ(ini.read("wx", "wx", kDefault, file("tarnwell.ini")), 120);
    }
    EXPECT_EQ(contents("tarnwell.ini"), kOld);
    EXPECT_EQ(names(), std::vector<std::string>{"tarnwell.ini"});
}

TEST_F(IniReplaceTest, ReadOnlyFileIsNotReplaced) {
    put("tarnwell.ini", kOld);
    ASSERT_EQ(::chmod(file("tarnwell.ini").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    {
        Unprivileged user;
        ASSERT_TRUE(canCreateIn(folder)) << "only the file's mode may stop this write";
        EXPECT_FALSE(ini.write("wx", "wx", "7", file("tarnwell.ini")));
    }
    EXPECT_EQ(contents("tarnwell.ini"), kOld);
    EXPECT_EQ(modeOf(file("tarnwell.ini")), 0444u);
    EXPECT_EQ(names(), std::vector<std::string>{"tarnwell.ini"});
}

TEST_F(IniReplaceTest, FailedWriteRemovesTheTemporary) {
    const std::string big = kOld + "[pad]\r\npad=" + std::string(400, 'x') + "\r\n";
    put("tarnwell.ini", big);
    // A file size limit below the file's size makes writing the temporary fail half way.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = ini.write("wx", "wx", "7", file("tarnwell.ini"));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(contents("tarnwell.ini"), big);
    EXPECT_EQ(names(), std::vector<std::string>{"tarnwell.ini"});
}

}  // namespace
}  // namespace tw_test

#endif
