// The Linux program's file steps of a first save to the user's own settings file: the folders,
// the seed copy of the file beside the program and the save itself. A kill at any moment
// leaves a whole file and, after the next save, nothing else beside it; a seed too large to be
// read is not copied, and the saves go on. A save that waits for another program's lock is
// tried again on the backend's event loop until it lands.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/qt/plainsession.h"
#include "platform/qt/platform.h"
#include "posix_fixtures.h"

namespace tw::qt::test {
namespace {

namespace fs = std::filesystem;

using Folder = tw::test::TempFolder;

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    if (!fs::exists(folder)) return found;
    for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// The first save as the program makes it (settings/settings.cpp, wini): the user's folder,
// the seed copy unless the file is there, then the value.
void firstSave(const fs::path& seed, const fs::path& user, const std::string& key, const std::string& value) {
    files::createFolders(user.parent_path().string());
    if (!fs::exists(user)) files::copyNewFile(seed.string(), user.string());
    ini::writeString("wx", key, value, user.string());
}

const std::string kSeedHead = "[wx]\r\nwx=120\r\n[user]\r\nnote=kept\r\n";
// Large enough that a kill lands in the middle of the copy or the save.
const std::string kSeed = kSeedHead + "[pad]\r\npad=" + std::string(2u << 20, 'x') + "\r\n";

TEST(FirstSave, KilledAtAnyMomentLeavesAWholeFileAndTheNextSaveNothingElseBesideIt) {
    Folder tmp;
    const fs::path seed = tmp.path / "program" / "tarnwell.ini";
    fs::create_directories(seed.parent_path());
    std::ofstream(seed, std::ios::binary) << kSeed;

    // How long an uninterrupted first save takes here: the kills fall anywhere inside it.
    auto started = std::chrono::steady_clock::now();
    firstSave(seed, tmp.path / "measure" / "tarnwell.ini", "wx", "7");
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(ini::getInt("wx", "wx", 0, (tmp.path / "measure" / "tarnwell.ini").string()), 7);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int64_t> moment(0, span.count() * 2);
    int strays = 0;
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path folder = tmp.path / ("user" + std::to_string(round));
        const fs::path user = folder / "tarnwell.ini";
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            firstSave(seed, user, "wx", "7");
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);

        // The file is absent, the seed, or the seed with the value: never torn.
        const std::vector<std::string> left = names(folder);
        strays += left.size() > (fs::exists(user) ? 1u : 0u);
        if (fs::exists(user)) {
            const std::string now = contents(user);
            EXPECT_TRUE(now == kSeed || now == kSeed.substr(0, 9) + "7" + kSeed.substr(12))
                << "round " << round << ": " << now.size() << " bytes";
        }

        // The next save (the next start's first) leaves the file alone beside nothing.
        firstSave(seed, user, "wy", "9");
        EXPECT_EQ(names(folder), std::vector<std::string>{"tarnwell.ini"}) << "round " << round;
        EXPECT_EQ(ini::getInt("wx", "wy", 0, user.string()), 9);
        EXPECT_EQ(ini::getString("user", "note", user.string()).value_or(""), "kept") << "round " << round;
    }
    EXPECT_GT(strays, 0) << "no kill interrupted a copy or a save: the loop tests nothing";
}

TEST(FirstSave, SeedLargerThanTheEngineReadsIsNotCopiedAndTheSavesGoOn) {
    Folder tmp;
    const fs::path seed = tmp.path / "program" / "tarnwell.ini";
    fs::create_directories(seed.parent_path());
    {
        // 200 MB without a block on the disk.
        const int fd = ::open(seed.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 200 << 20), 0);
        ::close(fd);
    }
    const fs::path user = tmp.path / "config" / "tarnwell" / "tarnwell.ini";
    ASSERT_TRUE(files::createFolders(user.parent_path().string()));
    errno = 0;
    EXPECT_FALSE(files::copyNewFile(seed.string(), user.string()));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(names(user.parent_path()), std::vector<std::string>{}) << "nothing copied, nothing left";

    // The saves start from defaults and keep working.
    firstSave(seed, user, "wx", "300");
    firstSave(seed, user, "wy", "200");
    EXPECT_EQ(contents(user), "[wx]\r\nwx=300\r\nwy=200\r\n");
    EXPECT_EQ(names(user.parent_path()), std::vector<std::string>{"tarnwell.ini"});
}

}  // namespace
}  // namespace tw::qt::test

namespace tw::qt::test {
namespace {

TEST(SaveRetry, TheBackendTriesAWaitingSaveAgainOnItsEventLoopUntilItLands) {
    Folder tmp;
    const fs::path file = tmp.path / "tarnwell.ini";
    std::ofstream(file, std::ios::binary) << kSeedHead;
    QtPlatform platform(std::make_unique<PlainSession>());
    tw::test::LockHolder lock(file.string(), LOCK_SH);
    ASSERT_GT(lock.pid, 0);
    EXPECT_EQ(platform.WritePrivateProfileStringA("wx", "wx", "9", file.c_str()), 1);
    EXPECT_EQ(contents(file), kSeedHead) << "written while the lock was held";
    EXPECT_EQ(platform.GetPrivateProfileIntA("wx", "wx", 0, file.c_str()), 9) << "reads as saved";
    // The event loop goes on while the save waits; once the lock is free the save lands.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(contents(file), kSeedHead);
    lock.end();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (contents(file) == kSeedHead && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(contents(file), "[wx]\r\nwx=9\r\n[user]\r\nnote=kept\r\n");
    EXPECT_FALSE(ini::savesPending());
}

}  // namespace
}  // namespace tw::qt::test
