"""The harness of the end-to-end tests on real Wayland compositors nested on an Xvfb.

Each compositor (mutter, kwin_wayland, weston) runs as a window on an Xvfb of the test's own
through its X11 backend: a screenshot of the Xvfb is the compositor's whole output, and XTEST
motion on the Xvfb is real seat input for it, as a mouse gives it. The compositor starts a small
child that writes its clients' environment (the Wayland socket, Xwayland's display and its
authority) to a file; the clock, foot (the user's native window) and the tests' X tools run with
that environment. Everything waits for conditions with a deadline.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from harness import DEFAULT_TIMEOUT, DisplayTools, Image, Xlib, check, require_tools, wait_for  # noqa: E402,F401

SCREEN_W, SCREEN_H = 1024, 768
# foot's background: a colour that no part of the face has.
BELOW = (0x33, 0x66, 0x99)


def _env_child(path):
    """The command a compositor starts as its child (a script: kwin splits a command line at its
    spaces itself): writes the clients' environment to path."""
    script = path + ".sh"
    with open(script, "w") as f:
        f.write(f'#!/bin/sh\nenv > "{path}.part" && mv "{path}.part" "{path}" && exec sleep 100000\n')
    os.chmod(script, 0o755)
    return [script]


def _read_env(path):
    if not os.path.exists(path):
        return None
    return dict(line.split("=", 1) for line in open(path).read().splitlines() if "=" in line)


def _xwayland_auth(parent):
    """The -auth file on the command line of the Xwayland that `parent` started."""
    for pid in os.listdir("/proc"):
        try:
            if not pid.isdigit() or int(open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[1]) != parent:
                continue
            argv = open(f"/proc/{pid}/cmdline").read().split("\0")
        except OSError:
            continue
        if os.path.basename(argv[0]) == "Xwayland" and "-auth" in argv:
            return argv[argv.index("-auth") + 1]
    return None


class NestedSession(DisplayTools):
    """A compositor on an Xvfb, foot on it, the pointer moved by XTEST on the Xvfb."""

    def __init__(self, compositor, foot=True, extensions=(), scale=None):
        """extensions (GNOME Shell): the extensions to enable, by uuid; scale (kwin): its output's
        scale (kwin_wayland --scale); the Xvfb then holds the output of 1024 x 768 logical pixels
        at that scale."""
        self.compositor = compositor
        self.extensions = list(extensions)
        self.scale = scale
        require_tools("Xvfb", "dbus-daemon", "foot", "xwininfo", "xdotool", "import", {
            "mutter": "mutter", "kwin": "kwin_wayland", "weston": "weston", "gnome-shell": "gnome-shell"}[compositor])
        self.tmp = tempfile.mkdtemp(prefix=f"tarnwell-{compositor}-")
        self.procs = []
        self.xlib = None
        self.foot = None
        try:
            self._start(foot)
        except BaseException:
            self.close()
            raise

    def _start(self, foot):
        factor = self.scale or 1
        self.outer = harness.start_xvfb(self, round(SCREEN_W * factor), round(SCREEN_H * factor))
        self.xlib = Xlib(self.outer)
        home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        base = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.outer,
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "LANG": "C.UTF-8",
            "LIBGL_ALWAYS_SOFTWARE": "1",
        }
        # A session bus of the test's own (mutter will not start without one).
        bus = os.path.join(self.tmp, "bus")
        self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address=unix:path={bus}"], "dbus",
                   env=base)
        wait_for(lambda: os.path.exists(bus), "the session bus")
        base["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={bus}"
        told = os.path.join(self.tmp, "client.env")
        socket = "tarnwell-wl"
        if self.compositor == "mutter":
            env = dict(base, MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{SCREEN_W}x{SCREEN_H}", XDG_SESSION_TYPE="wayland", **({"WAYLAND_DEBUG": "server"} if os.environ.get("TW_WLDEBUG") else {}))
            self.spawn(["mutter", "--wayland", "--nested", f"--wayland-display={socket}", "--"] + _env_child(told),
                       "compositor", env=env)
        elif self.compositor == "kwin":
            # The packaged binary carries a file capability that this container refuses: a plain
            # copy (which drops it), still named kwin_wayland.
            copy = os.path.join(self.tmp, "bin", "kwin_wayland")
            os.makedirs(os.path.dirname(copy))
            shutil.copy(shutil.which("kwin_wayland"), copy)
            env = dict(base, KWIN_COMPOSE="Q", QT_QPA_PLATFORM="xcb")
            self.spawn([copy, "--x11-display", self.outer, "--width", str(SCREEN_W), "--height", str(SCREEN_H),
                        "--xwayland", "--socket", socket, "--no-lockscreen", "--no-global-shortcuts"] +
                       (["--scale", str(self.scale)] if self.scale else []) + ["--"] + _env_child(told),
                       "compositor", env=env)
        elif self.compositor == "weston":
            self.spawn(["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={SCREEN_W}",
                        f"--height={SCREEN_H}", "--xwayland", f"--socket={socket}", "--idle-time=0"],
                       "compositor", env=base)
            display = wait_for(lambda: re.search(r"xserver listening on display (:\d+)", self.log("compositor")),
                               "weston to name its Xwayland display", timeout=20).group(1)
            with open(told, "w") as f:
                f.write(f"WAYLAND_DISPLAY={socket}\nDISPLAY={display}\n")
        elif self.compositor == "gnome-shell":
            self._start_gnome_shell(base, socket, told)
        client = wait_for(lambda: _read_env(told), f"{self.compositor} to start its client", timeout=30)
        self.env = dict(base, WAYLAND_DISPLAY=client["WAYLAND_DISPLAY"], DISPLAY=client["DISPLAY"],
                        XDG_SESSION_TYPE="wayland")
        if "XAUTHORITY" in client:
            self.env["XAUTHORITY"] = client["XAUTHORITY"]
        wait_for(lambda: subprocess.run(["xwininfo", "-root"], env=self.env, capture_output=True,
                                        timeout=DEFAULT_TIMEOUT).returncode == 0, "Xwayland to answer", timeout=20)
        if self.compositor == "weston":
            # weston's pointer starts at its output's top-left and moves by the host pointer's
            # steps: the host pointer goes there too, and from then on both are at one place.
            self.place_pointer(0, 0)
        if self.compositor == "gnome-shell":
            # GNOME Shell starts in the overview: one Escape leaves it.
            wait_for(lambda: self.shell_property("OverviewActive") is not None, "GNOME Shell on the bus", timeout=20)
            self.key("Escape")
            wait_for(lambda: self.shell_property("OverviewActive") is False, "GNOME Shell to leave the overview")
        if foot:
            self.start_foot()

    def shell_property(self, name):
        """A property of GNOME Shell's org.gnome.Shell object (True/False/None: not answering)."""
        out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
                              "/org/gnome/Shell", "--method", "org.freedesktop.DBus.Properties.Get",
                              "org.gnome.Shell", name], env=self.env, capture_output=True, text=True,
                             timeout=DEFAULT_TIMEOUT)
        if out.returncode != 0:
            return None
        return {"(<true>,)": True, "(<false>,)": False}.get(out.stdout.strip(), out.stdout.strip())

    def _start_gnome_shell(self, base, socket, told):
        """The full GNOME Shell: it wants a system bus too (a stand-in of the test's own), reads
        its extensions from GSettings, and names its Xwayland display in its log; the authority
        file is on Xwayland's command line."""
        system = os.path.join(self.tmp, "system-bus")
        config = os.path.join(self.tmp, "system-bus.conf")
        with open(config, "w") as f:
            f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path={system}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/><allow send_destination="*"/>
<allow receive_sender="*"/></policy></busconfig>
""")
        self.spawn(["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile"], "system-bus", env=base)
        wait_for(lambda: os.path.exists(system), "the stand-in system bus")
        base["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={system}"
        base["XDG_CURRENT_DESKTOP"] = "GNOME"
        subprocess.run(["gsettings", "set", "org.gnome.shell", "enabled-extensions", repr(self.extensions)],
                       env=base, check=True, timeout=DEFAULT_TIMEOUT)
        env = dict(base, MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{SCREEN_W}x{SCREEN_H}", XDG_SESSION_TYPE="wayland")
        shell = self.spawn(["gnome-shell", "--nested", "--wayland", f"--wayland-display={socket}"], "compositor",
                           env=env)
        display = wait_for(lambda: re.search(r"Using public X11 display (:\d+)", self.log("compositor")),
                           "GNOME Shell to name its Xwayland display", timeout=40).group(1)
        auth = wait_for(lambda: _xwayland_auth(shell.pid), "Xwayland's authority file", timeout=20)
        with open(told, "w") as f:
            f.write(f"WAYLAND_DISPLAY={socket}\nDISPLAY={display}\nXAUTHORITY={auth}\n")

    def start_foot(self, size=(600, 400)):
        """foot, the user's native window, in a colour of its own with no text; its rectangle on
        the output is found on the screen."""
        colour = "%02x%02x%02x" % BELOW
        self.foot = self.spawn(["foot", "-o", f"colors.background={colour}", "-o", "cursor.blink=no", "-o",
                                f"colors.foreground={colour}", "-o", f"cursor.color={colour} {colour}",
                                f"--window-size-pixels={size[0]}x{size[1]}", "sh", "-c",
                                f'stty -icanon -echo; exec cat > "{self.typed_path}"'], "foot")
        # Whole, once the compositor's opening animation is over.
        self.foot_rect = wait_for(lambda: (lambda r: r if r and r[2:] == size else None)(self.find_colour(BELOW)),
                                  "foot on the screen", timeout=20)
        return self.foot_rect

    @property
    def typed_path(self):
        return os.path.join(self.tmp, "typed")

    def typed(self):
        """What was typed into foot (it writes every key it gets to a file)."""
        return open(self.typed_path).read() if os.path.exists(self.typed_path) else ""

    def find_colour(self, colour, step=8):
        """The bounding rectangle (x, y, w, h) of the pixels of this colour, None without any."""
        image = self.screenshot()
        xs, ys = [], []
        for y in range(0, image.height, step):
            for x in range(0, image.width, step):
                if image.at(x, y) == colour:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        x0, y0, x1, y1 = min(xs), min(ys), max(xs), max(ys)
        while x0 > 0 and image.at(x0 - 1, y0) == colour:
            x0 -= 1
        while y0 > 0 and image.at(x0, y0 - 1) == colour:
            y0 -= 1
        while x1 + 1 < image.width and image.at(x1 + 1, y1) == colour:
            x1 += 1
        while y1 + 1 < image.height and image.at(x1, y1 + 1) == colour:
            y1 += 1
        return (x0, y0, x1 - x0 + 1, y1 - y0 + 1)

    def close(self):
        if self.xlib is not None:
            self.xlib.close()
        self.end_processes()

    def log(self, name):
        path = os.path.join(self.tmp, name + ".log")
        return open(path, errors="replace").read() if os.path.exists(path) else ""

    # ---- the output and the pointer ----

    def screenshot(self):
        """The compositor's output: the outer Xvfb's root window."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              env=dict(self.env, DISPLAY=self.outer), capture_output=True, timeout=30).stdout
        return Image.from_ppm(data)

    @property
    def at(self):
        return self.xlib.pointer()

    def place_pointer(self, x, y):
        self.xlib.fake_motion(x, y)
        wait_for(lambda: self.xlib.pointer() == (x, y), f"the pointer at ({x}, {y})")

    def glide(self, x, y, step=6, pause=0.004, press=None):
        """Moves the pointer to (x, y) in steps of at most `step` pixels, as a mouse does. With
        press ("left" or "right"), that button goes down with the last step, as a user who clicks
        as the pointer comes there: an X window that unmaps on the pointer's motion over it (the
        clock hiding) still takes the press, which does not wait for the test to see the pointer
        there."""
        x0, y0 = self.xlib.pointer()
        n = max(1, int(max(abs(x - x0), abs(y - y0)) / step + 0.999))
        for i in range(1, n + 1):
            self.xlib.fake_motion(round(x0 + (x - x0) * i / n), round(y0 + (y - y0) * i / n))
            if i == n and press:
                self.button(True, right=press == "right")
            time.sleep(pause)
        wait_for(lambda: self.xlib.pointer() == (x, y), f"the pointer at ({x}, {y})")

    def button(self, down, right=False):
        self.xlib.fake_button(3 if right else 1, down)

    def key(self, *names):
        """Keys typed on the seat (XTEST on the Xvfb: the compositor's keyboard)."""
        subprocess.run(["xdotool", "key"] + list(names), env=dict(self.env, DISPLAY=self.outer), check=True,
                       timeout=DEFAULT_TIMEOUT)


def main(compositor, cases, foot=True, logs=("compositor", "tarnwell"), **options):
    """Runs each case (a function of the session and the binary) in a session of its own, and
    shows the ends of the logs where one fails. A case is (name, function) or (name, function,
    options of its session); options go to every NestedSession."""
    def in_session(case, own):
        def run(binary):
            session = NestedSession(compositor, foot=foot, **dict(options, **own))
            try:
                case(session, binary)
            except Exception:
                for log in logs:
                    print(f"--- {log}.log (last lines)\n" + "\n".join(session.log(log).splitlines()[-15:]))
                raise
            finally:
                session.close()
        return run

    harness.main([(name, in_session(case, rest[0] if rest else {})) for name, case, *rest in cases])
