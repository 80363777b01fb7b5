// The settings file cases run against this program's INI engine, and the engine's own promise
// on POSIX systems: the file is replaced atomically, keeps its mode, and a failed write leaves
// the old file and no temporary behind.
#include "platform/ini.h"

#include "ini_cases.h"

namespace tw_test {
const IniBinding kIniBinding{&tw::ini::getInt, &tw::ini::writeString, true};

// Beyond the Windows functions, which write such values raw: no value injects lines.
TEST_F(IniTest, KeepsLineBreaksAndBadNamesOut) { checkWrites(std::begin(kUnsafeCases), std::end(kUnsafeCases), "u"); }
}  // namespace tw_test

#ifndef _WIN32

#include "posix_fixtures.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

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

// ---------------------------------------------------------------------------------------------
// What the disk can hold in the settings file's place: what a read gives and what a save of
// wx=7 leaves in the folder.

// One thing in the folder: a regular file with its bytes, a link with its target, or another kind.
enum class Is { file, link, fifo, socket, folder };

struct Entry {
    std::string name;  // relative to the test's folder
    Is is;
    std::string bytes;  // a file's contents, a link's target ("@" at the start stands for the folder)
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{" << e.name << ", kind " << static_cast<int>(e.is) << ", ";
    if (e.bytes.size() > 200) *os << e.bytes.size() << " bytes";
    else *os << testing::PrintToString(e.bytes);
    *os << "}";
}

// The large files are made only when the table is: each test is a process of its own.
std::string huge() { return "[wx]\r\nwx=120\r\n[pad]\r\npad=" + std::string(20u << 20, 'x') + "\r\n"; }
// Just at the bound: read and saved as any other file.
// A file of exactly kMaxFileSize bytes with wx=120, and the same with another value.
std::string atTheBound(const std::string& wx) {
    return "[wx]\r\nwx=" + wx + "\r\n;" + std::string(tw::ini::kMaxFileSize - 17, 'x') + "\r\n";
}
const std::string kOldSaved = "[wx]\r\nwx=7\r\n[user]\r\nnote=kept\r\n";
const std::string kNewFile = "[wx]\r\nwx=7\r\n";

struct FileCase {
    const char* note;
    std::vector<Entry> before;  // made in this order; tarnwell.ini is what is read and saved
    int32_t read;               // wx read before the save (the default is kDefault)
    bool saved;                 // the save of wx=7 succeeds
    std::vector<Entry> after;   // everything in the folder after the save, by name
    const char* readReason;     // said once about the two reads ("" nothing said)
    const char* saveReason;     // said about the failed save ("" nothing said)
};

std::vector<FileCase> fileCases() {
    return {
        {"UTF-16LE as Notepad saves it: read, and saved in UTF-16LE",
         {{"tarnwell.ini", Is::file, utf16("\u00e9t\u00e9\r\n" + kOld)}},
         120,
         true,
         {{"tarnwell.ini", Is::file, utf16("\u00e9t\u00e9\r\n" + kOldSaved)}},
         "",
         ""},
        {"UTF-16BE: read, and saved in UTF-16BE",
         {{"tarnwell.ini", Is::file, utf16be(kOld)}},
         120,
         true,
         {{"tarnwell.ini", Is::file, utf16be(kOldSaved)}},
         "",
         ""},
        {"a link to a file in another folder: the target is saved, the link stays",
         {{"store", Is::folder, ""}, {"store/real.ini", Is::file, kOld}, {"tarnwell.ini", Is::link, "store/real.ini"}},
         120,
         true,
         {{"store", Is::folder, ""},
          {"store/real.ini", Is::file, kOldSaved},
          {"tarnwell.ini", Is::link, "store/real.ini"}},
         "",
         ""},
        {"an absolute link to a link to a UTF-16 file",
         {{"store", Is::folder, ""},
          {"store/real.ini", Is::file, utf16(kOld)},
          {"store/via", Is::link, "real.ini"},
          {"tarnwell.ini", Is::link, "@/store/via"}},
         120,
         true,
         {{"store", Is::folder, ""},
          {"store/real.ini", Is::file, utf16(kOldSaved)},
          {"store/via", Is::link, "real.ini"},
          {"tarnwell.ini", Is::link, "@/store/via"}},
         "",
         ""},
        {"a dangling link: reads no file, the save creates its target",
         {{"store", Is::folder, ""}, {"tarnwell.ini", Is::link, "store/new.ini"}},
         kDefault,
         true,
         {{"store", Is::folder, ""},
          {"store/new.ini", Is::file, kNewFile},
          {"tarnwell.ini", Is::link, "store/new.ini"}},
         "",
         ""},
        {"a dangling link into a missing folder: the save fails",
         {{"tarnwell.ini", Is::link, "gone/new.ini"}},
         kDefault,
         false,
         {{"tarnwell.ini", Is::link, "gone/new.ini"}},
         "",
         "No such file or directory"},
        {"a link to itself",
         {{"tarnwell.ini", Is::link, "tarnwell.ini"}},
         kDefault,
         false,
         {{"tarnwell.ini", Is::link, "tarnwell.ini"}},
         "Too many levels of symbolic links",
         "Too many levels of symbolic links"},
        {"a named pipe: no hang, no file",
         {{"tarnwell.ini", Is::fifo, ""}},
         kDefault,
         false,
         {{"tarnwell.ini", Is::fifo, ""}},
         "named pipe",
         "named pipe"},
        {"a socket",
         {{"tarnwell.ini", Is::socket, ""}},
         kDefault,
         false,
         {{"tarnwell.ini", Is::socket, ""}},
         "socket",
         "socket"},
        {"a link to /dev/zero: nothing read, nothing written",
         {{"tarnwell.ini", Is::link, "/dev/zero"}},
         kDefault,
         false,
         {{"tarnwell.ini", Is::link, "/dev/zero"}},
         "character device",
         "character device"},
        {"a 20 MB file: no file, and not rewritten",
         {{"tarnwell.ini", Is::file, huge()}},
         kDefault,
         false,
         {{"tarnwell.ini", Is::file, huge()}},
         "larger than 16 MB",
         "larger than 16 MB"},
        {"a file of 16 MB is still a settings file",
         {{"tarnwell.ini", Is::file, atTheBound("120")}},
         120,
         true,
         {{"tarnwell.ini", Is::file, atTheBound("7")}},
         "",
         ""},
        {"a folder",
         {{"tarnwell.ini", Is::folder, ""}},
         kDefault,
         false,
         {{"tarnwell.ini", Is::folder, ""}},
         "a folder",
         "a folder"},
    };
}

std::vector<std::string> reports;

class IniFileTest : public IniTest {
protected:
    void SetUp() override {
        IniTest::SetUp();
        reports.clear();
        tw::ini::setReporter([](const std::string& sentence) { reports.push_back(sentence); });
    }
    void TearDown() override {
        tw::ini::setReporter(nullptr);
        IniTest::TearDown();
    }

    std::string real(const std::string& target) const {
        return target.starts_with('@') ? folder.string() + target.substr(1) : target;
    }

    void make(const Entry& e) {
        const std::string path = file(e.name);
        switch (e.is) {
            case Is::file: put(e.name, e.bytes); break;
            case Is::link: ASSERT_EQ(::symlink(real(e.bytes).c_str(), path.c_str()), 0) << path; break;
            case Is::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; break;
            case Is::folder: ASSERT_TRUE(std::filesystem::create_directory(path)) << path; break;
            case Is::socket: {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                ASSERT_LT(path.size(), sizeof(address.sun_path));
                std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
                ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << path;
                ::close(fd);
                break;
            }
        }
    }

    // Everything in the folder, by name, without following links.
    std::vector<Entry> listing() const {
        std::vector<Entry> found;
        for (const auto& it : std::filesystem::recursive_directory_iterator(folder)) {
            Entry e{it.path().lexically_relative(folder).string(), Is::file, ""};
            const auto status = it.symlink_status();
            if (std::filesystem::is_symlink(status)) {
                e.is = Is::link;
                e.bytes = std::filesystem::read_symlink(it.path()).string();
            } else if (std::filesystem::is_directory(status)) {
                e.is = Is::folder;
            } else if (std::filesystem::is_fifo(status)) {
                e.is = Is::fifo;
            } else if (std::filesystem::is_socket(status)) {
                e.is = Is::socket;
            } else {
                e.bytes = *contents(e.name);
            }
            found.push_back(std::move(e));
        }
        std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return found;
    }

    size_t saidWith(const std::string& words) const {
        return static_cast<size_t>(std::count_if(reports.begin(), reports.end(), [&](const std::string& r) {
            return r.find(words) != std::string::npos && r.find(file("tarnwell.ini")) != std::string::npos;
        }));
    }
};

TEST_F(IniFileTest, ReadsAndSavesWhatTheDiskHolds) {
    ::alarm(60);  // a read or save that blocks ends the test program
    for (const FileCase& c : fileCases()) {
        SCOPED_TRACE(c.note);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        reports.clear();
        for (const Entry& e : c.before) make(e);
        const std::string path = file("tarnwell.ini");

        EXPECT_EQ(tw::ini::getInt("wx", "wx", kDefault, path), c.read);
        EXPECT_EQ(tw::ini::getInt("wx", "wx", kDefault, path), c.read);
        if (*c.readReason) {
            EXPECT_EQ(saidWith(c.readReason), 1u) << testing::PrintToString(reports);
            EXPECT_EQ(saidWith("were not read"), 1u) << testing::PrintToString(reports);
        }
        const size_t readReports = reports.size();
        EXPECT_EQ(readReports, *c.readReason ? 1u : 0u) << testing::PrintToString(reports);

        EXPECT_EQ(tw::ini::writeString("wx", "wx", "7", path), c.saved);
        std::vector<Entry> after = c.after;
        for (Entry& e : after)
            if (e.is == Is::link) e.bytes = real(e.bytes);
        EXPECT_EQ(listing(), after);
        if (c.saved) {
            EXPECT_EQ(tw::ini::getInt("wx", "wx", kDefault, path), 7);
        }
        if (*c.saveReason) {
            EXPECT_EQ(saidWith(c.saveReason), *c.readReason ? 2u : 1u);
        }
        EXPECT_EQ(reports.size() - readReports, *c.saveReason ? 1u : 0u) << testing::PrintToString(reports);
    }
    ::alarm(0);
}

// A failed save is said once however often it fails, with the system's reason.
TEST_F(IniFileTest, FailedSavesAreSaidOnce) {
    put("tarnwell.ini", kOld);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    {
        Unprivileged user;
        ASSERT_FALSE(canCreateIn(folder)) << "the folder must be read-only for this case";
        EXPECT_FALSE(tw::ini::writeString("wx", "wx", "7", file("tarnwell.ini")));
        EXPECT_FALSE(tw::ini::writeString("wy", "wy", "8", file("tarnwell.ini")));
    }
    EXPECT_EQ(reports, std::vector<std::string>{"a setting was not saved to \"" + file("tarnwell.ini") +
                                                "\": Permission denied"});
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);

    // A full disk, as a file size limit below the file's size gives it.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 16;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = tw::ini::writeString("wx", "wx", "7", file("tarnwell.ini"));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], "a setting was not saved to \"" + file("tarnwell.ini") + "\": File too large");
    EXPECT_EQ(contents("tarnwell.ini"), kOld);
    EXPECT_EQ(names(), std::vector<std::string>{"tarnwell.ini"});
}

// ---------------------------------------------------------------------------------------------
// Temporaries of interrupted saves.

pid_t endedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST_F(IniFileTest, ASaveRemovesOnlyTheTemporariesOfEndedSaves) {
    const std::string dead = std::to_string(endedProcess());
    const std::string alive = std::to_string(::getpid());
    struct Row {
        std::string name;
        bool removed;
    } rows[] = {
        {"tarnwell.ini.tmp" + dead + "-0", true},  // an interrupted save's
        {"tarnwell.ini.tmp" + dead + "-17", true},
        {"tarnwell.ini.tmp" + alive + "-3", false},  // its writer lives (an earlier version took no lock)
        {"tarnwell.ini.tmp" + dead, true},           // an earlier version's interrupted seed copy
        {"tarnwell.ini.tmp" + alive, false},
        {"tarnwell.ini.tmp" + dead + "-5", false},  // locked: written from another process namespace
        {"tarnwell.ini.tmp" + dead + "-6", false},  // a link is never followed nor removed
        {"tarnwell.ini.tmp" + dead + "-7", false},  // nor a folder
        {"tarnwell.ini.tmp", false},                // other names are not ours
        {"tarnwell.ini.tmp-1", false},
        {"tarnwell.ini.tmp" + dead + "-", false},
        {"tarnwell.ini.tmp" + dead + "-1x", false},
        {"tarnwell.ini.tmp" + dead + "-1.bak", false},
        {"tarnwell.ini.tmpx-1", false},
        {"tarnwell.ini.tmp0x1-1", false},
        {"other.ini.tmp" + dead + "-1", false},
        {"tarnwell.ini.bak", false},
    };
    put("tarnwell.ini", kOld);
    for (const Row& r : rows) {
        if (r.name.ends_with("-6")) ASSERT_EQ(::symlink("tarnwell.ini", file(r.name).c_str()), 0);
        else if (r.name.ends_with("-7")) std::filesystem::create_directory(file(r.name));
        else put(r.name, kOld);
    }
    const int held = ::open(file("tarnwell.ini.tmp" + dead + "-5").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_TRUE(tw::ini::writeString("wx", "wx", "7", file("tarnwell.ini")));
    ::close(held);
    for (const Row& r : rows)
        EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(file(r.name))), r.removed) << r.name;
    EXPECT_EQ(contents("tarnwell.ini"), kOldSaved);
}

// Through a link, the strays beside the target go, and those that earlier versions left beside
// the link itself.
TEST_F(IniFileTest, ASaveThroughALinkRemovesTheStraysBesideTargetAndLink) {
    const std::string dead = std::to_string(endedProcess());
    std::filesystem::create_directory(folder / "store");
    put("store/real.ini", kOld);
    ASSERT_EQ(::symlink("store/real.ini", file("tarnwell.ini").c_str()), 0);
    put("store/real.ini.tmp" + dead + "-0", kOld);
    put("tarnwell.ini.tmp" + dead + "-0", kOld);
    put("store/tarnwell.ini.tmp" + dead + "-0", kOld);  // not a temporary of either name there

    EXPECT_TRUE(tw::ini::writeString("wx", "wx", "7", file("tarnwell.ini")));
    std::vector<std::string> left;
    for (const auto& it : std::filesystem::recursive_directory_iterator(folder))
        left.push_back(it.path().lexically_relative(folder).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"store", "store/real.ini", "store/tarnwell.ini.tmp" + dead + "-0",
                                              "tarnwell.ini"}));
    EXPECT_EQ(contents("store/real.ini"), kOldSaved);
}

// A settings file large enough that a kill lands in the middle of a save.
const std::string kPadded = kOld + "[pad]\r\npad=" + std::string(2u << 20, 'x') + "\r\n";

std::vector<std::string> temporaries(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("tarnwell.ini.tmp")) found.push_back(name);
    }
    return found;
}

TEST_F(IniFileTest, KilledSavesLeaveOneStrayAtMostAndTheNextSaveNone) {
    put("tarnwell.ini", kPadded);
    const std::string path = file("tarnwell.ini");
    int leftBehind = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (int i = 0;; ++i) tw::ini::writeString("wx", "wx", std::to_string(i), path);
        }
        // Killed as soon as its own temporary is there: in the middle of a save.
        const std::string mine = "tarnwell.ini.tmp" + std::to_string(writer) + "-";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool writing = false;
        while (!writing && std::chrono::steady_clock::now() < deadline) {
            for (const std::string& t : temporaries(folder)) writing = writing || t.starts_with(mine);
            if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(writing) << "round " << round << ": the writer never began a save";

        // Never a torn file; and the writer's own first save removed the stray of the last round.
        const std::string now = *contents("tarnwell.ini");
        EXPECT_TRUE(now.starts_with("[wx]\r\nwx=") && now.ends_with(kPadded.substr(kOld.size())) &&
                    now.size() < kPadded.size() + 10)
            << "round " << round;
        const std::vector<std::string> strays = temporaries(folder);
        EXPECT_LE(strays.size(), 1u) << "round " << round << ": " << testing::PrintToString(strays);
        leftBehind += !strays.empty();
    }
    EXPECT_GT(leftBehind, 0) << "no kill interrupted a save: the loop tests nothing";

    EXPECT_TRUE(tw::ini::writeString("seh", "seh", "-1", path));
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{});
    EXPECT_EQ(tw::ini::getInt("seh", "seh", 0, path), -1);
}

// ---------------------------------------------------------------------------------------------
// A lock that another program holds.

using tw::test::LockHolder;  // a lock that another process holds on the file

TEST_F(IniFileTest, ASaveNeverWaitsForAnotherProgramsLockAndLandsTheLatestValuesOnceItIsFree) {
    for (const int how : {LOCK_SH, LOCK_EX}) {
        SCOPED_TRACE(how == LOCK_SH ? "a shared lock" : "an exclusive lock");
        put("tarnwell.ini", kOld);
        const std::string path = file("tarnwell.ini");
        LockHolder holder(path, how);
        ASSERT_GT(holder.pid, 0);

        // Kept, and read back as if saved, while the file stays as it was.
        EXPECT_TRUE(tw::ini::writeString("wx", "wx", "1", path));
        EXPECT_TRUE(LockHolder::held(path)) << "the save waited for the lock";
        EXPECT_TRUE(tw::ini::savesPending());
        EXPECT_EQ(tw::ini::getInt("wx", "wx", 0, path), 1);
        EXPECT_EQ(contents("tarnwell.ini"), kOld);
        // A drag's moves: only the last place lands, with every other value asked for.
        for (const char* x : {"2", "300"}) EXPECT_TRUE(tw::ini::writeString("wx", "wx", x, path));
        EXPECT_TRUE(tw::ini::writeString("wy", "wy", "200", path));
        EXPECT_TRUE(tw::ini::retryPendingSaves()) << "the lock is still held";
        EXPECT_EQ(tw::ini::getInt("wx", "wx", 0, path), 300);
        EXPECT_EQ(tw::ini::getInt("wy", "wy", 0, path), 200);
        EXPECT_EQ(contents("tarnwell.ini"), kOld);
        EXPECT_TRUE(LockHolder::held(path));

        holder.end();
        EXPECT_FALSE(tw::ini::retryPendingSaves());
        EXPECT_FALSE(tw::ini::savesPending());
        EXPECT_EQ(contents("tarnwell.ini"), "[wx]\r\nwx=300\r\n[user]\r\nnote=kept\r\n[wy]\r\nwy=200\r\n");
        EXPECT_EQ(names(), std::vector<std::string>{"tarnwell.ini"});
    }
    EXPECT_EQ(reports, std::vector<std::string>{}) << "said before the saves had waited long";

    // Given up while the lock is held (the program ends): said, and the file as it was.
    put("tarnwell.ini", kOld);
    const std::string path = file("tarnwell.ini");
    LockHolder holder(path, LOCK_SH);
    ASSERT_GT(holder.pid, 0);
    EXPECT_TRUE(tw::ini::writeString("wx", "wx", "5", path));
    tw::ini::abandonPendingSaves();
    EXPECT_FALSE(tw::ini::savesPending());
    EXPECT_EQ(tw::ini::getInt("wx", "wx", 0, path), 120);
    EXPECT_EQ(reports, std::vector<std::string>{"a setting was not saved to \"" + path +
                                                "\": another program held the file's lock until the end"});
    holder.end();
    EXPECT_EQ(contents("tarnwell.ini"), kOld);
}

TEST(IniRetryPolicy, TriesAgainSoonThenOnceASecondAndTellsAfterFiveSeconds) {
    const std::pair<int, int> delays[] = {{1, 50},  {2, 100},  {3, 200},  {4, 400},
                                          {5, 800}, {6, 1000}, {7, 1000}, {1000000, 1000}};
    for (const auto& [attempts, ms] : delays) EXPECT_EQ(tw::ini::RetryPolicy::delayMs(attempts), ms) << attempts;
    EXPECT_FALSE(tw::ini::RetryPolicy::tell(0));
    EXPECT_FALSE(tw::ini::RetryPolicy::tell(4999));
    EXPECT_TRUE(tw::ini::RetryPolicy::tell(5000));
}

// Where the two writers put their i-th save: half in a section of the writer's own, half in
// one that both write.
std::string sectionOf(int writer, int i) {
    std::string name = i % 2 ? "w" : "shared";
    if (i % 2) name += std::to_string(writer);
    return name;
}

std::string keyOf(int writer, int i) {
    std::string name = "k";
    name += std::to_string(writer);
    name += '-';
    name += std::to_string(i);
    return name;
}

TEST_F(IniFileTest, TwoWritersSavingAtOnceLoseNothing) {
    constexpr int kSaves = 250;
    const std::string path = file("tarnwell.ini");
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            ::close(start[1]);
            char go;
            (void)::read(start[0], &go, 1);  // both begin when the test closes the pipe
            bool ok = true;
            for (int i = 0; i < kSaves; ++i)
                ok = tw::ini::writeString(sectionOf(w, i), keyOf(w, i), std::to_string(i + 1), path) && ok;
            // A save that found the other's lock for too long waits for its next try.
            while (tw::ini::retryPendingSaves()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Nothing refused on the way, not even a retried save that only the reports tell of
            // (a save that waits long is told of too, and is no fault here).
            for (const std::string& sentence : reports) {
                if (sentence.find(" yet: ") != std::string::npos) continue;
                std::fprintf(stderr, "writer %d: %s\n", w, sentence.c_str());
                ok = false;
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int lost = 0;
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kSaves; ++i) lost += tw::ini::getInt(sectionOf(w, i), keyOf(w, i), 0, path) != i + 1;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(names(), std::vector<std::string>{"tarnwell.ini"});
}

}  // namespace
}  // namespace tw_test

#endif
