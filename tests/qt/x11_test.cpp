// The X11 requests that the backend builds itself, against a real X server: the hand-made
// XInput 2 requests, the tick's pointer query with its input events (keys pressed through
// xdotool's XTEST requests, the keyboard mapped anew by xmodmap), and the session bus probe. The test starts an
// Xvfb of its own (its display number comes back through -displayfd, once it is ready).
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QCoreApplication>

#include <sys/socket.h>
#include <sys/un.h>

#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/qt/x11/atoms.h"
#include "platform/qt/x11/pointer.h"
#include "platform/qt/x11/sessionbus.h"
#include "platform/qt/x11/x11.h"
#include "platform/qt/x11/xinput.h"

namespace {

pid_t server = -1;

// Starts Xvfb on a free display and sets DISPLAY; false when it does not come up.
bool startServer() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    server = fork();
    if (server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        // -noreset: between two tests no client is left, and a server that reset then would
        // meet the next test half made anew.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char ch = 0;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

void stopServer() {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

}  // namespace

namespace tw::qt::test {
namespace {

struct Connection {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    ~Connection() { xcb_disconnect(c); }
    xcb_window_t root() const { return rootOf(c, screen); }
};

TEST(Atoms, EachEntryIsTheAtomOfItsNameAndALookedForNameIsNotMade) {
    Connection x;
    const Atoms atoms(x.c);
    const std::pair<Atom, const char*> names[] = {
        {Atom::NetWmState, "_NET_WM_STATE"},
        {Atom::NetWmStateAbove, "_NET_WM_STATE_ABOVE"},
        {Atom::NetWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {Atom::NetWmStateSkipPager, "_NET_WM_STATE_SKIP_PAGER"},
        {Atom::NetWmStateSticky, "_NET_WM_STATE_STICKY"},
        {Atom::NetWmDesktop, "_NET_WM_DESKTOP"},
        {Atom::WmProtocols, "WM_PROTOCOLS"},
        {Atom::WmTakeFocus, "WM_TAKE_FOCUS"},
        {Atom::Manager, "MANAGER"},
        {Atom::NetSystemTrayOpcode, "_NET_SYSTEM_TRAY_OPCODE"},
        {Atom::NetSystemTrayVisual, "_NET_SYSTEM_TRAY_VISUAL"},
        {Atom::XEmbedInfo, "_XEMBED_INFO"},
        {Atom::NetWmName, "_NET_WM_NAME"},
        {Atom::Utf8String, "UTF8_STRING"},
        {Atom::NetWmPid, "_NET_WM_PID"},
    };
    ASSERT_EQ(std::size(names), static_cast<size_t>(Atom::Count));
    for (const auto& [atom, name] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(atomName(atom), name);
        EXPECT_NE(atoms[atom], static_cast<xcb_atom_t>(XCB_NONE));
        EXPECT_EQ(atoms[atom], internAtom(x.c, name, true)) << "made by the table, found by its name";
    }
    EXPECT_EQ(internAtom(x.c, "TARNWELL_NO_CLIENT_MADE_THIS", true), static_cast<xcb_atom_t>(XCB_NONE));
    EXPECT_EQ(xcb_connection_has_error(x.c), 0);
}

TEST(XInputRequests, TheServerAnswersTheVersionQuery) {
    Connection x;
    ASSERT_EQ(xcb_connection_has_error(x.c), 0);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x.c, &xinputExtension);
    ASSERT_TRUE(ext != nullptr && ext->present != 0) << "Xvfb has XInput";
    const auto version = xiQueryVersion(x.c, 2, 2);
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->first, 2);
    EXPECT_EQ(version->second, 2) << "the server speaks the version asked for, not a later one";
    EXPECT_EQ(xcb_connection_has_error(x.c), 0) << "a request of the wrong length closes the connection";
}

TEST(XInputRequests, SelectingEventsSucceedsOnTheRootAndFailsOnNoWindow) {
    Connection x;
    ASSERT_TRUE(xiQueryVersion(x.c, 2, 2).has_value());
    const uint32_t raw = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
    EXPECT_TRUE(xiSelectEvents(x.c, x.root(), {{XCB_INPUT_DEVICE_ALL_MASTER, raw}}));
    EXPECT_TRUE(xiSelectEvents(
        x.c, x.root(), {{XCB_INPUT_DEVICE_ALL_MASTER, XCB_INPUT_XI_EVENT_MASK_MOTION}, {XCB_INPUT_DEVICE_ALL, raw}}))
        << "two masks in one request";
    EXPECT_FALSE(xiSelectEvents(x.c, 0x7FFFFF, {{XCB_INPUT_DEVICE_ALL_MASTER, raw}})) << "BadWindow comes back";
    EXPECT_EQ(xcb_connection_has_error(x.c), 0);
}

// Reads the pointer query's socket until `done` or five seconds have passed.
template <typename Done>
bool readUntil(PointerQuery& q, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{q.fileDescriptor(), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
        q.readInput();
    }
    return true;
}

TEST(PointerQuery, ReportsMotionOnTheRootAndWherePointerIs) {
    Connection mover;
    int screen = 0;
    xcb_connection_t* own = xcb_connect(nullptr, &screen);
    PointerQuery q(own, screen);
    int inputs = 0;
    ASSERT_TRUE(q.watch([&] { ++inputs; }));
    EXPECT_NE(q.inputOpcode(), 0);
    ASSERT_TRUE(q.sample().has_value());  // the events before it are seen

    // A warp makes no raw motion: the root's XInput motion tells of it.
    xcb_warp_pointer(mover.c, XCB_NONE, mover.root(), 0, 0, 0, 0, 123, 45);
    xcb_flush(mover.c);
    EXPECT_TRUE(readUntil(q, [&] { return inputs > 0; })) << "no input event came";
    const auto p = q.sample();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->x, 123);
    EXPECT_EQ(p->y, 45);
    const auto again = q.query();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->x, 123);
    q.unwatch();
}

// Runs a command of the X utilities against the test's server; they end once the server has
// carried out their requests.
void x(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

TEST(PointerQuery, AKeyBoundToControlIsNewsAndAnyOtherKeyIsNot) {
    int screen = 0;
    PointerQuery q(xcb_connect(nullptr, &screen), screen);
    int inputs = 0;
    ASSERT_TRUE(q.watch([&] { ++inputs; }));
    ASSERT_TRUE(q.sample().has_value());
    // Each round trip of the query takes the events the server sent before its answer.
    auto inputsAfter = [&](const std::string& command) {
        x(command);
        const auto p = q.query();
        EXPECT_TRUE(p.has_value());
        return p ? inputs : -1;
    };

    // The first key from XTEST's own keyboard device maps the keyboard anew (the server gives
    // the core keyboard that device's map): news, as every new map is.
    const int first = inputsAfter("xdotool key b");
    EXPECT_EQ(inputsAfter("xdotool key a"), first) << "a letter is no news to the tick";
    EXPECT_EQ(inputsAfter("xdotool keydown Control_L"), first + 1) << "Ctrl going down is";
    const auto held = q.query();
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(held->ctrl) << "the query has Ctrl";
    EXPECT_EQ(inputsAfter("xdotool keyup Control_L"), first + 2) << "and going up";

    // The keyboard mapped anew: a key bound to Control since counts, while held or not.
    const int beforeMap = inputs;
    x("xmodmap -e 'add control = a'");
    ASSERT_TRUE(readUntil(q, [&] { return inputs > beforeMap; })) << "the new map is news itself";
    const int afterMap = inputs;
    EXPECT_EQ(inputsAfter("xdotool key a"), afterMap + 1) << "the key now bound to Control";
    x("xmodmap -e 'remove control = a'");
    ASSERT_TRUE(readUntil(q, [&] { return inputs > afterMap + 1; }));
    const int afterUnmap = inputs;
    EXPECT_EQ(inputsAfter("xdotool key a"), afterUnmap) << "no longer, once unbound";
    q.unwatch();
}

// ---- the session bus probe ----

// XDG_RUNTIME_DIR for one test: a fresh folder, with a socket named "bus" in it if asked.
class RuntimeDir {
public:
    explicit RuntimeDir(bool withBus) {
        path_ = std::filesystem::temp_directory_path() / ("tarnwell-run-" + std::to_string(getpid()));
        std::filesystem::create_directories(path_);
        if (withBus) {
            fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const std::string bus = (path_ / "bus").string();
            std::strncpy(addr.sun_path, bus.c_str(), sizeof addr.sun_path - 1);
            EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        } else {
            std::ofstream(path_ / "bus") << "";  // a plain file is no bus
        }
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~RuntimeDir() {
        if (fd_ >= 0) close(fd_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        if (old_.empty()) unsetenv("XDG_RUNTIME_DIR");
        else setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    }

private:
    std::filesystem::path path_;
    std::string old_;
    int fd_ = -1;
};

xcb_atom_t internAtom(xcb_connection_t* c, const std::string& name) {
    auto r = reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_NONE};
}

// Waits until the server has carried out what was sent before.
void sync(xcb_connection_t* c) { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

TEST(SessionBus, FoundByTheSocketInTheRuntimeFolder) {
    Connection x;
    {
        const RuntimeDir run(true);
        EXPECT_TRUE(sessionBusFindable(nullptr, 0)) << "the socket, even off X";
        EXPECT_TRUE(sessionBusFindable(x.c, x.screen));
    }
    const RuntimeDir run(false);
    EXPECT_FALSE(sessionBusFindable(nullptr, 0)) << "a plain file named bus";
    EXPECT_FALSE(sessionBusFindable(x.c, x.screen)) << "a fresh server: nothing announces a bus";
}

TEST(SessionBus, FoundByTheOwnerOfTheUsersSelection) {
    // A bus that an earlier program started for this display owns the selection named after
    // the user and the machine.
    std::string machine;
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"})
        if (std::getline(std::ifstream(path) >> std::ws, machine) && !machine.empty()) break;
    const passwd* user = getpwuid(getuid());
    if (machine.empty() || user == nullptr) GTEST_SKIP() << "no machine id: the selection has no name";
    Connection x;
    const RuntimeDir run(false);
    const xcb_atom_t selection =
        internAtom(x.c, "_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + "_" + machine);
    const xcb_window_t owner = xcb_generate_id(x.c);
    xcb_create_window(x.c, 0, owner, x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    xcb_set_selection_owner(x.c, owner, selection, XCB_CURRENT_TIME);
    sync(x.c);
    EXPECT_TRUE(sessionBusFindable(x.c, x.screen));
    xcb_destroy_window(x.c, owner);
    sync(x.c);
    EXPECT_FALSE(sessionBusFindable(x.c, x.screen)) << "its owner gone";
}

TEST(SessionBus, FoundByAnAccessibilityBusOnTheRoot) {
    Connection x;
    const RuntimeDir run(false);
    const xcb_atom_t atSpi = internAtom(x.c, "AT_SPI_BUS");
    const char address[] = "unix:path=/nowhere";
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, x.root(), atSpi, XCB_ATOM_STRING, 8, sizeof address - 1, address);
    sync(x.c);
    EXPECT_TRUE(sessionBusFindable(x.c, x.screen));
    xcb_delete_property(x.c, x.root(), atSpi);
    sync(x.c);
    EXPECT_FALSE(sessionBusFindable(x.c, x.screen)) << "the property gone";
}

}  // namespace
}  // namespace tw::qt::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no server.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (!startServer()) {
        std::fprintf(stderr, "x11_test: Xvfb did not start\n");
        return 1;
    }
    QCoreApplication app(argc, argv);  // for the pointer query's socket notifier
    const int result = RUN_ALL_TESTS();
    stopServer();
    return result;
}
