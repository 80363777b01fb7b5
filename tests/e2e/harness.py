"""The shared harness of the end-to-end tests of the real Linux binary.

Starts a private X server (Xvfb, numbered by -displayfd), a window manager (openbox, or
another one asked for) and an XEmbed tray host (trayer), copies the program into a fresh folder with the settings file the
test wants beside it, starts it and finds its windows. Everything waits for conditions with a
deadline; nothing sleeps for a fixed time and nothing is tried twice.
"""

import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

SCREEN_W, SCREEN_H = 1024, 768
DEFAULT_TIMEOUT = 10.0
# A desktop's window manager (Cinnamon's, xfwm4 with its settings over the bus) on loaded cores.
WM_START_TIMEOUT = 30.0


class CommandFailed(subprocess.CalledProcessError):
    """A command of the session that ended with a non-zero status, its error output in the message."""

    def __str__(self):
        return f"{super().__str__()}: {(self.stderr or '').strip()}"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(condition, what, timeout=DEFAULT_TIMEOUT, interval=0.02):
    """Polls condition() until it gives a true value, which is returned; fails at the deadline."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = condition()
        except subprocess.CalledProcessError:
            last = None
        if last:
            return last
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what} (last seen: {last!r})")
        time.sleep(interval)


def steadily(condition, hold=0.3, interval=0.05):
    """condition, as it holds now and at every check for `hold` seconds more: what a user sees
    before acting on it. (The clock that the pointer just came onto with Ctrl held can still hide
    until Ctrl's press has reached it, under load after a first look showed it.)"""
    def held():
        until = time.monotonic() + hold
        while True:
            value = condition()
            if not value or time.monotonic() >= until:
                return value
            time.sleep(interval)
    return held


def require_tools(*names):
    missing = [n for n in names if shutil.which(n) is None]
    check(not missing, "missing tools (install them, the tests need them): " + ", ".join(missing))


class XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class Xlib:
    """The few Xlib calls that no command-line tool makes: the owner of a selection."""

    def __init__(self, display_name):
        path = ctypes.util.find_library("X11")
        check(path is not None, "libX11 is not installed")
        self.lib = ctypes.CDLL(path)
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XGetSelectionOwner.restype = ctypes.c_ulong
        self.lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.lib.XFree.argtypes = [ctypes.c_void_p]
        xext = ctypes.util.find_library("Xext")
        check(xext is not None, "libXext is not installed")
        self.xext = ctypes.CDLL(xext)
        self.xext.XShapeGetRectangles.restype = ctypes.POINTER(XRectangle)
        self.xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                                  ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        xtst = ctypes.util.find_library("Xtst")
        check(xtst is not None, "libXtst is not installed")
        self.xtst = ctypes.CDLL(xtst)
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.dpy = self.lib.XOpenDisplay(display_name.encode())
        check(self.dpy, f"cannot open {display_name} with Xlib")

    def pointer(self):
        """The pointer's place on the root window."""
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        u = ctypes.c_ulong()
        i = ctypes.c_int()
        root_x, root_y = ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        self.lib.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        self.lib.XQueryPointer(self.dpy, self.lib.XDefaultRootWindow(self.dpy), ctypes.byref(u), ctypes.byref(u),
                               ctypes.byref(root_x), ctypes.byref(root_y), ctypes.byref(i), ctypes.byref(i),
                               ctypes.byref(mask))
        return root_x.value, root_y.value

    def fake_motion(self, x, y):
        """Moves the pointer through XTEST, as a mouse does (with XInput 2 raw motion), not by a warp."""
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.lib.XFlush(self.dpy)

    def fake_button(self, button, down):
        """Presses or releases a pointer button through XTEST."""
        self.xtst.XTestFakeButtonEvent(self.dpy, button, 1 if down else 0, 0)
        self.lib.XFlush(self.dpy)

    def shape_extents(self, window, kind):
        """The extents (w, h, x, y) of a window's shape of the kind (0 bounding, 2 input); None without one."""
        count, ordering = ctypes.c_int(0), ctypes.c_int(0)
        rects = self.xext.XShapeGetRectangles(self.dpy, window, kind, ctypes.byref(count), ctypes.byref(ordering))
        if not rects:
            return None
        boxes = [rects[i] for i in range(count.value)]
        x0 = min(r.x for r in boxes)
        y0 = min(r.y for r in boxes)
        x1 = max(r.x + r.width for r in boxes)
        y1 = max(r.y + r.height for r in boxes)
        self.lib.XFree(rects)
        return (x1 - x0, y1 - y0, x0, y0)

    def request_close(self, window):
        """Asks the window manager to close a window, as its close box does (_NET_CLOSE_WINDOW)."""
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                        ctypes.POINTER(XEvent)]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = self.lib.XInternAtom(self.dpy, b"_NET_CLOSE_WINDOW", 0)
        event.xclient.format = 32
        event.xclient.data[0] = 0  # CurrentTime
        event.xclient.data[1] = 2  # from a pager: the user's own request
        substructure = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
        self.lib.XSendEvent(self.dpy, self.lib.XDefaultRootWindow(self.dpy), 0, substructure, ctypes.byref(event))
        self.lib.XFlush(self.dpy)

    def selection_owner(self, name):
        atom = self.lib.XInternAtom(self.dpy, name.encode(), 0)
        return self.lib.XGetSelectionOwner(self.dpy, atom)

    def close(self):
        if self.dpy:
            self.lib.XCloseDisplay(self.dpy)
            self.dpy = None


# The window managers the tests run under: the command line (with "{config}" for a file of the
# session's own, written from the text given) and the configuration.
I3_CONFIG = """# i3 config file (v4)
font pango:monospace 8
for_window [title="^tarnwell$"] floating enable
"""
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], None),
    "awesome": (["awesome"], None),  # its default rc.lua
    "i3": (["i3", "-c", "{config}"], I3_CONFIG),
    "icewm": (["icewm"], None),
    "fvwm3": (["fvwm3"], None),  # its default configuration
    "marco": (["marco", "--replace"], None),  # MATE's
    # Xfce's; with its compositor on, it sometimes dies at its start on Xvfb ("Another compositing
    # manager is running", then BadGC).
    "xfwm4": (["xfwm4", "--replace", "--compositor=off"], None),
    "mutter": (["mutter", "--x11", "--replace"], None),  # GNOME's, as an X11 window manager
    "cinnamon": (["cinnamon", "--replace"], None),  # Cinnamon's window manager (muffin) and panel
}
# The window managers that want a session bus of their own (Cinnamon's also its desktop name and
# software rendering), and the environment they get besides the session's.
WINDOW_MANAGER_BUS = {"marco", "xfwm4", "mutter", "cinnamon"}
WINDOW_MANAGER_ENV = {"cinnamon": {"XDG_CURRENT_DESKTOP": "X-Cinnamon", "LIBGL_ALWAYS_SOFTWARE": "1"},
                      "mutter": {"LIBGL_ALWAYS_SOFTWARE": "1"}}


class DisplayTools:
    """Commands on the display of a session whose environment is self.env: an X server of the tests'
    own, or a Wayland compositor's Xwayland. The session's processes are in self.procs, its files
    in the folder self.tmp."""

    def spawn(self, argv, name, env=None, cwd=None):
        """Starts a process of the session, its output in the folder's NAME.log."""
        log = open(os.path.join(self.tmp, name + ".log"), "a")
        proc = subprocess.Popen(argv, env=self.env if env is None else env, cwd=cwd, stdout=log,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.procs.append(proc)
        return proc

    def end_processes(self):
        """Ends the session's processes, the last started first, and removes its folder."""
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run(self, argv, check_rc=True):
        out = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        if check_rc and out.returncode != 0:
            raise CommandFailed(out.returncode, argv, out.stdout, out.stderr)
        return out.stdout

    def search(self, criteria):
        out = subprocess.run(["xdotool", "search"] + criteria, env=self.env, capture_output=True, text=True,
                             timeout=DEFAULT_TIMEOUT)
        return [int(w) for w in out.stdout.split()]

    def info(self, win):
        """Absolute position, size, depth and map state of an X11 window, from xwininfo."""
        out = self.run(["xwininfo", "-id", str(win)])
        get = lambda label: re.search(label + r":\s+(-?\d+)", out).group(1)
        return {
            "x": int(get("Absolute upper-left X")),
            "y": int(get("Absolute upper-left Y")),
            "w": int(get("Width")),
            "h": int(get("Height")),
            "depth": int(get("Depth")),
            "viewable": "IsViewable" in out,
        }

    def title(self, win):
        m = re.search(r'= "(.*)"', self.run(["xprop", "-id", str(win), "_NET_WM_NAME"], check_rc=False))
        return m.group(1) if m else None


def start_xvfb(tools, width, height):
    """Starts an Xvfb of a session's own (tools: its DisplayTools), numbered by -displayfd;
    returns its display name."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(tools.tmp, "xvfb.log"), "w"))
    os.close(write_end)
    tools.procs.append(proc)
    number = b""
    deadline = time.monotonic() + DEFAULT_TIMEOUT
    while not number.endswith(b"\n"):
        left = deadline - time.monotonic()
        check(left > 0 and proc.poll() is None, "Xvfb did not report its display number")
        ready, _, _ = select.select([read_end], [], [], left)
        if ready:
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb closed the display pipe without a number")
            number += chunk
    os.close(read_end)
    return ":" + number.decode().strip()


class Session(DisplayTools):
    """An X server with a window manager and, if asked, a tray host."""

    def __init__(self, tray=True, wm="openbox"):
        self.wm = wm
        require_tools("Xvfb", WINDOW_MANAGERS[wm][0][0], "xdotool", "xprop", "xwininfo", "xlogo")
        if tray:
            require_tools("trayer")
        self.tmp = tempfile.mkdtemp(prefix="tarnwell-e2e-")
        self.procs = []
        self.xlib = None
        try:
            self._start(tray)
        except BaseException:
            self.close()  # no server or helper outlives a failed start
            raise

    def _start(self, tray):
        self.display = self._start_xvfb()
        home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "LANG": "C.UTF-8",
        }
        self.xlib = Xlib(self.display)
        self._start_wm()
        self.tray = None
        if tray:
            self.start_tray()

    # ---- the server, the window manager, the tray ----

    def _start_xvfb(self):
        return start_xvfb(self, SCREEN_W, SCREEN_H)

    def _start_wm(self):
        argv, config = WINDOW_MANAGERS[self.wm]
        if config is not None:
            path = os.path.join(self.tmp, self.wm + ".config")
            with open(path, "w") as f:
                f.write(config)
            argv = [a.replace("{config}", path) for a in argv]
        env = dict(self.env, **WINDOW_MANAGER_ENV.get(self.wm, {}))
        if self.wm in WINDOW_MANAGER_BUS:
            socket = os.path.join(self.tmp, "wm-bus")
            self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address=unix:path={socket}"],
                       "wm-bus")
            wait_for(lambda: os.path.exists(socket), "the window manager's session bus")
            env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={socket}"
        self.spawn(argv, self.wm, env=env)
        wait_for(lambda: "window id #" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]),
                 f"{self.wm} to announce itself", timeout=WM_START_TIMEOUT)
        # A window manager says it is there before it reliably manages new windows (a window
        # mapped in that moment stays unmanaged for good): map throw-away windows, one after the
        # other, until one of them has been reparented.
        root = self.root()
        deadline = time.monotonic() + WM_START_TIMEOUT
        managed = False
        while not managed:
            check(time.monotonic() < deadline, f"{self.wm} never managed a new window")
            probe = self.spawn(["xlogo", "-geometry", "40x40+500+500", "-name", "tarnwell-probe"], "xlogo")
            try:
                win = wait_for(lambda: self.search(["--pid", str(probe.pid), "--name", "^tarnwell-probe$"]),
                               "the probe window")[0]
                probe_deadline = time.monotonic() + 1.0
                while not managed and time.monotonic() < probe_deadline:
                    managed = self.parent(win) != root
                    time.sleep(0.02)
            finally:
                probe.terminate()
                probe.wait()

    def start_tray(self):
        self.tray = self.spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                "--width", "120", "--heighttype", "pixel", "--height", "24",
                                "--SetDockType", "true", "--transparent", "false", "--expand", "false"],
                               "trayer")
        wait_for(lambda: self.xlib.selection_owner("_NET_SYSTEM_TRAY_S0") != 0, "trayer to own the tray selection")

    def stop_tray(self):
        if self.tray is not None:
            self.tray.terminate()
            self.tray.wait()
            self.tray = None
            wait_for(lambda: self.xlib.selection_owner("_NET_SYSTEM_TRAY_S0") == 0, "the tray selection to be free")

    def close(self):
        if self.xlib is not None:
            self.xlib.close()
        self.end_processes()

    # ---- reading the display ----

    def root(self):
        m = re.search(r"Window id: (0x[0-9a-f]+)", self.run(["xwininfo", "-root"]))
        return int(m.group(1), 16)

    def parent(self, win):
        m = re.search(r"Parent window id: (0x[0-9a-f]+)", self.run(["xwininfo", "-children", "-id", str(win)]))
        return int(m.group(1), 16)

    def shape(self, win):
        """The bounding shape's extents as xwininfo reports them, and the input shape's, as (w, h, x, y)."""
        out = self.run(["xwininfo", "-shape", "-id", str(win)])
        m = re.search(r"Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", out)
        check(m, f"xwininfo shows no shape extents:\n{out}")
        return {"bounding": tuple(int(v) for v in m.groups()), "input": self.xlib.shape_extents(win, 2)}

    def net_wm_state(self, win):
        out = self.run(["xprop", "-id", str(win), "_NET_WM_STATE"])
        return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", out))

    def active_window(self):
        m = re.search(r"window id # (0x[0-9a-f]+)", self.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]))
        return int(m.group(1), 16) if m else 0

    def focus_window(self):
        out = subprocess.run(["xdotool", "getwindowfocus", "-f"], env=self.env, capture_output=True, text=True,
                             timeout=DEFAULT_TIMEOUT)
        return int(out.stdout.strip() or 0)

    def screenshot(self):
        """The root window as rows of (r, g, b)."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env, capture_output=True,
                              timeout=30).stdout
        return Image.from_ppm(data)

    # ---- driving it ----

    def xdotool(self, *args):
        self.run(["xdotool"] + [str(a) for a in args])

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        vals = dict(line.split("=", 1) for line in out.split())
        return int(vals["X"]), int(vals["Y"])

    def move_pointer(self, x, y):
        self.xdotool("mousemove", x, y)
        wait_for(lambda: self.pointer() == (x, y), f"the pointer at ({x}, {y})")

    def glide_pointer(self, x, y, steps=4):
        """Moves the pointer to (x, y) through XTEST motion in a few steps, as a mouse moves it."""
        x0, y0 = self.xlib.pointer()
        for i in range(1, steps + 1):
            self.xlib.fake_motion(x0 + (x - x0) * i // steps, y0 + (y - y0) * i // steps)
        wait_for(lambda: self.xlib.pointer() == (x, y), f"the pointer at ({x}, {y})")


class Image:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @staticmethod
    def from_ppm(data):
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        check(m, "the screenshot is no PPM image")
        w, h, maxval = (int(v) for v in m.groups())
        check(maxval == 255, "the screenshot is not 8 bits a channel")
        return Image(w, h, data[m.end():])

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])


class Clock:
    """The program under test, copied into a folder of its own with its settings file."""

    def __init__(self, session, binary, ini=None, folder=None, env=None, viewable=True, size=88):
        self.session = session
        self.size = size  # the window's width and height: 88 at 1x, more at the desktop's scale
        self.viewable = viewable  # False: its window is found whether it is mapped or not
        self.folder = folder or tempfile.mkdtemp(prefix="app-", dir=session.tmp)
        self.exe = os.path.join(self.folder, "tarnwell")
        if not os.path.exists(self.exe):
            shutil.copy2(binary, self.exe)
        self.ini_path = os.path.join(self.folder, "tarnwell.ini")
        if ini is not None:
            with open(self.ini_path, "w", newline="") as f:
                f.write(ini.replace("\n", "\r\n"))
        self.proc = session.spawn([self.exe], "tarnwell", cwd=session.tmp, env=dict(session.env, **(env or {})))
        self.window = wait_for(self._find_window, "the clock window")

    def _find_window(self):
        check(self.proc.poll() is None, f"the program ended early with {self.proc.returncode}: {self.log()}")
        for win in self.session.search(["--pid", str(self.proc.pid), "--name", "^tarnwell$"]):
            try:
                i = self.session.info(win)
            except (subprocess.CalledProcessError, AttributeError):
                continue
            if i["w"] == self.size and i["h"] == self.size and (i["viewable"] or not self.viewable):
                return win
        return None

    def windows(self):
        return self.session.search(["--pid", str(self.proc.pid)])

    def tray_icon(self):
        """The icon's window when it is docked in the tray host (a descendant of the host's windows)."""
        tray = self.session.tray
        if tray is None:
            return None
        host = set(self.session.search(["--pid", str(tray.pid)]))
        root = self.session.root()
        for win in self.windows():
            try:
                if win == self.window or not self.session.info(win)["viewable"]:
                    continue
                ancestor = self.session.parent(win)
                while ancestor not in (0, root):
                    if ancestor in host:
                        return win
                    ancestor = self.session.parent(ancestor)
            except (subprocess.CalledProcessError, AttributeError):
                continue
        return None

    def popup_menu(self):
        """The program's open pop-up menu: the list's window is named after the menu ("menu")."""
        return self.window_titled("menu")

    def window_titled(self, title):
        """The program's viewable windows with this title."""
        found = []
        for win in self.session.search(["--pid", str(self.proc.pid), "--name", "^" + re.escape(title) + "$"]):
            try:
                if self.session.title(win) == title and self.session.info(win)["viewable"]:
                    found.append(win)
            except (subprocess.CalledProcessError, AttributeError):
                continue
        return found

    def log(self):
        with open(os.path.join(self.session.tmp, "tarnwell.log")) as f:
            return f.read()

    def info(self):
        return self.session.info(self.window)

    def visible(self):
        return self.session.info(self.window)["viewable"]

    def read_ini(self):
        if not os.path.exists(self.ini_path):
            return {}
        values, section = {}, None
        with open(self.ini_path, newline="") as f:
            for line in f.read().splitlines():
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    section = line[1:-1].lower()
                elif "=" in line and section is not None:
                    key, value = line.split("=", 1)
                    values[(section, key.strip().lower())] = value
        return values

    def setting(self, section, key):
        return self.read_ini().get((section, key))

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        return wait_for(lambda: self.proc.poll() is not None, "the program to end", timeout) and self.proc.returncode

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait()


def main(cases):
    """Runs the named cases of one script, each in a session of its own; exits non-zero on any failure.

    argv: the path of the tarnwell binary, then optionally the names of cases to run.
    """
    check(len(sys.argv) >= 2, "usage: script TARNWELL_BINARY [case ...]")
    # A test runner's timeout ends the script with SIGTERM: unwind, so that the sessions close.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    binary = os.path.abspath(sys.argv[1])
    wanted = sys.argv[2:] or [name for name, _ in cases]
    passed = failed = 0
    for name, case in cases:
        if name not in wanted:
            continue
        start = time.monotonic()
        try:
            case(binary)
            passed += 1
            print(f"PASS {name} ({time.monotonic() - start:.1f} s)", flush=True)
        except Exception:  # noqa: BLE001 - every failure is reported with its trace
            failed += 1
            print(f"FAIL {name} ({time.monotonic() - start:.1f} s)", flush=True)
            traceback.print_exc()
    print(f"{passed} passed, {failed} failed", flush=True)
    sys.exit(0 if failed == 0 and passed > 0 else 1)


def session_case(tray=True, wm="openbox"):
    """Decorates a case taking (session, binary): a fresh session each time, always closed."""

    def wrap(fn):
        def run(binary):
            session = Session(tray=tray, wm=wm)
            try:
                fn(session, binary)
            finally:
                session.close()

        run.__name__ = fn.__name__
        return run

    return wrap
