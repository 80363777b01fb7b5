// The one-clock claim on Linux: its key is the settings file however it is spelled, and it
// lives in a folder that the user alone owns, the runtime folder or else the user's settings
// folder; a folder that another user made in the runtime folder's fallback place takes nothing.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/qt/single.h"
#include "posix_fixtures.h"

namespace tw::qt::test {
namespace {

namespace fs = std::filesystem;

using Folder = tw::test::TempFolder;

// Sets an environment variable (or unsets it) for the scope.
class Env {
public:
    Env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~Env() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

constexpr uid_t kNobody = 65534;

TEST(ClaimKey, EverySpellingOfOneFileMadeOrNotIsOnePath) {
    Folder folder;
    const std::string root = folder.path.string();
    fs::create_directories(root + "/real/sub");
    fs::create_symlink(root + "/real", root + "/link");
    const std::string real = canonicalPath(root) + "/real";
    struct Case {
        std::string spelled, canonical;
    } cases[] = {
        {root + "/real/tarnwell.ini", real + "/tarnwell.ini"},
        {root + "/link/tarnwell.ini", real + "/tarnwell.ini"},                            // through a link
        {root + "/real/sub/../tarnwell.ini", real + "/tarnwell.ini"},                     // ".."
        {root + "/link/new/tarnwell/tarnwell.ini", real + "/new/tarnwell/tarnwell.ini"},  // not made yet
        {root + "/link//new/tarnwell.ini", real + "/new/tarnwell.ini"},
    };
    for (const Case& c : cases) EXPECT_EQ(canonicalPath(c.spelled), c.canonical) << c.spelled;
}

TEST(ClaimFolder, TheRuntimeFolderWhenTheUsersOwnElseTheSettingsFolder) {
    Folder folder;
    const std::string root = folder.path.string();
    const std::string good = root + "/run", open = root + "/open", config = root + "/config/tarnwell";
    fs::create_directory(good);
    fs::create_directory(open);
    ::chmod(good.c_str(), 0700);
    ::chmod(open.c_str(), 0755);
    fs::create_directory_symlink(good, root + "/linked");
    struct Case {
        const char* what;
        std::optional<std::string> runtime;
        std::string folder;
    } cases[] = {
        {"the user's 0700 runtime folder", good, good},
        {"unset", std::nullopt, config},
        {"a runtime folder others may enter", open, config},
        {"a relative path", std::string("run"), config},
        {"a link", root + "/linked", config},
        {"missing", root + "/missing", config},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(claimFolder(c.runtime ? c.runtime->c_str() : nullptr, config), c.folder);
    }
    struct stat st {};
    ASSERT_EQ(::stat(config.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "the settings folder made for the claim is the user's alone";
    ::chmod(config.c_str(), 0777);
    EXPECT_EQ(claimFolder(nullptr, config), "") << "a settings folder that others may write";
}

// Another user made the folder where the runtime folder's usual fallback lies, for the victim:
// the claim goes to the victim's settings folder and still holds.
TEST(ClaimFolder, AFallbackFolderSquattedByAnotherUserTakesNoClaimAway) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
    Folder folder;
    const std::string root = folder.path.string();
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    const std::string squatted = root + "/runtime-" + me->pw_name;
    fs::create_directory(squatted);
    ASSERT_EQ(::chown(squatted.c_str(), kNobody, kNobody), 0);
    ::chmod(squatted.c_str(), 0700);
    const Env noRuntime("XDG_RUNTIME_DIR", nullptr);
    const Env temp("TMPDIR", root.c_str());
    const Env config("XDG_CONFIG_HOME", (root + "/config").c_str());

    const std::string settings = root + "/program/tarnwell.ini";
    SingleClock first, second, other;
    EXPECT_TRUE(first.claim(settings, [] {}));
    EXPECT_FALSE(second.claim(settings, [] {})) << "two clocks on one settings file";
    EXPECT_TRUE(other.claim(root + "/elsewhere/tarnwell.ini", [] {}));
    EXPECT_TRUE(fs::is_empty(squatted));
    int locks = 0;
    for (const auto& e : fs::directory_iterator(root + "/config/tarnwell")) locks += e.path().extension() == ".lock";
    EXPECT_EQ(locks, 2);
}

}  // namespace
}  // namespace tw::qt::test
