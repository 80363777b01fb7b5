"""The harness of the Wayland end-to-end tests: a headless sway with Xwayland.

sway refuses to run as root: as root, the compositor runs as an unprivileged user of the tests
(found, or created once), with a runtime folder of that user's own; the clients (the clock, foot,
the pointer device, grim) run as the caller and reach the compositor by the socket's path, and
Xwayland by the user's leave (xhost). The output is 1024 x 768. A native Wayland window (foot,
in a colour of its own) fills it below the clock. The pointer is a virtual pointer device moved
in small relative steps, as a mouse moves it. Everything waits for conditions with a deadline.
"""

import json
import os
import pwd
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import DEFAULT_TIMEOUT, Clock, DisplayTools, Failure, Image, check, require_tools, wait_for  # noqa: E402,F401

SCREEN_W, SCREEN_H = 1024, 768
# foot's background below the clock: a colour that no part of the face has.
BELOW = (0x33, 0x66, 0x99)
TEST_USER = "tarnwell-wl"


def unprivileged_user():
    """(uid, gid) to run the compositor as: ourselves unless root, else the tests' own user."""
    if os.geteuid() != 0:
        return os.getuid(), os.getgid()
    try:
        entry = pwd.getpwnam(TEST_USER)
    except KeyError:
        # Another test run may be creating it at the same moment: only the lookup decides.
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", TEST_USER], capture_output=True, check=False)
        entry = pwd.getpwnam(TEST_USER)
    return entry.pw_uid, entry.pw_gid


class WaylandSession(DisplayTools):
    """sway (headless, Xwayland on), foot below, a virtual pointer. Offers what harness.Clock uses."""

    def __init__(self, vpointer, outputs=1):
        self.outputs = outputs
        self.width = SCREEN_W * outputs  # the outputs side by side
        require_tools("sway", "swaymsg", "Xwayland", "foot", "grim", "xwininfo", "xdotool", "xhost", "setpriv",
                      "wtype")
        self.tmp = tempfile.mkdtemp(prefix="tarnwell-wl-")
        os.chmod(self.tmp, 0o755)  # the compositor's user reaches its folders inside
        self.procs = []
        self.pointer_proc = None
        try:
            self._start(vpointer)
        except BaseException:
            self.close()
            raise

    # ---- the compositor and the clients ----

    def _start(self, vpointer):
        uid, gid = unprivileged_user()
        self.as_user = [] if os.geteuid() != 0 else ["setpriv", f"--reuid={uid}", f"--regid={gid}",
                                                      "--clear-groups"]
        home = os.path.join(self.tmp, "sway-home")
        run = os.path.join(self.tmp, "sway-run")
        os.makedirs(home)
        os.makedirs(run, mode=0o700)
        for d in (home, run):
            os.chown(d, uid, gid)
        config = os.path.join(self.tmp, "sway.conf")
        with open(config, "w") as f:
            f.write(f"xwayland enable\n" +
                    "".join(f"output HEADLESS-{i + 1} resolution {SCREEN_W}x{SCREEN_H} position {i * SCREEN_W} 0\n"
                            for i in range(self.outputs)) +
                    f"default_border none\n"
                    f"default_floating_border none\n")
        self.sway_env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": run,
            "WLR_BACKENDS": "headless",
            "WLR_RENDERER": "pixman",
            "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_HEADLESS_OUTPUTS": str(self.outputs),
            "LANG": "C.UTF-8",
        }
        self.spawn(self.as_user + ["env", "-i"] + [f"{k}={v}" for k, v in self.sway_env.items()] +
                   ["sway", "-c", config], "sway", env={})
        socket = wait_for(lambda: self._sway_socket(run), "sway to open its sockets")
        self.sway_env["SWAYSOCK"] = socket
        wayland = os.path.join(run, "wayland-1")
        wait_for(lambda: os.path.exists(wayland), "the Wayland socket")

        # Xwayland's display number is sway's choice: a client that sway starts is told it.
        told = os.path.join(home, "display")
        self.swaymsg("exec", f"echo $DISPLAY > {told}.part && mv {told}.part {told}")
        display = wait_for(lambda: os.path.exists(told) and open(told).read().strip(), "sway to tell its DISPLAY")

        client_home = os.path.join(self.tmp, "home")
        client_run = os.path.join(self.tmp, "run")
        os.makedirs(client_home)
        os.makedirs(client_run, mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": display,
            "WAYLAND_DISPLAY": wayland,
            "XDG_SESSION_TYPE": "wayland",
            "HOME": client_home,
            "XDG_RUNTIME_DIR": client_run,
            "XDG_CONFIG_HOME": os.path.join(client_home, ".config"),
            "LANG": "C.UTF-8",
        }
        if self.as_user:
            # Xwayland lets in its own user only (it starts on the first X client).
            wait_for(lambda: subprocess.run(self.as_user + ["env", "-i", f"DISPLAY={display}", "xhost",
                                                            "+si:localuser:" + pwd.getpwuid(os.geteuid()).pw_name],
                                            capture_output=True, timeout=DEFAULT_TIMEOUT).returncode == 0,
                     "Xwayland to let the tests' clients in")
        wait_for(lambda: subprocess.run(["xwininfo", "-root"], env=self.env, capture_output=True,
                                        timeout=DEFAULT_TIMEOUT).returncode == 0, "Xwayland to answer")

        # The Wayland window below: foot, filling the output, in a colour of its own, with no text.
        colour = "%02x%02x%02x" % BELOW
        self.spawn(["foot", "-o", f"colors.background={colour}", "-o", "cursor.blink=no", "-o",
                    f"colors.foreground={colour}", "-o", f"cursor.color={colour} {colour}", "sleep", "100000"],
                   "foot")
        wait_for(lambda: self.focused_app() == "foot", "foot to have the focus")
        wait_for(lambda: self.screenshot().at(SCREEN_W // 2, SCREEN_H // 2) == BELOW, "foot on the screen")

        self.pointer_proc = subprocess.Popen([vpointer], env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                             stderr=open(os.path.join(self.tmp, "vpointer.log"), "w"), text=True)
        self.procs.append(self.pointer_proc)
        check(self.pointer_proc.stdout.readline().strip() == "ready", "the virtual pointer did not start")
        self.at = None
        self.place_pointer(40, 40)

    def _sway_socket(self, run):
        for name in os.listdir(run):
            if name.startswith("sway-ipc.") and name.endswith(".sock"):
                return os.path.join(run, name)
        return None

    def close(self):
        if self.pointer_proc is not None and self.pointer_proc.poll() is None:
            self.pointer_proc.stdin.close()
        self.end_processes()

    def log(self, name):
        path = os.path.join(self.tmp, name + ".log")
        return open(path).read() if os.path.exists(path) else ""

    # ---- reading the compositor and the X server ----

    def swaymsg(self, *args):
        out = subprocess.run(["swaymsg"] + list(args), env=self.sway_env, capture_output=True, text=True,
                             timeout=DEFAULT_TIMEOUT)
        check(out.returncode == 0, f"swaymsg {' '.join(args)} failed: {out.stdout}{out.stderr}")
        return out.stdout

    def tree_nodes(self):
        """Every view of sway's tree, as its JSON nodes."""
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(self.swaymsg("-t", "get_tree", "-r")))
        return found

    def focused_app(self):
        for node in self.tree_nodes():
            if node.get("focused"):
                return node.get("app_id") or (node.get("window_properties") or {}).get("class")
        return None

    def screenshot(self):
        """The output as the compositor shows it (without the cursor), from grim."""
        data = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env, capture_output=True, timeout=30).stdout
        return Image.from_ppm(data)

    # ---- the pointer device ----

    def _send(self, command):
        self.pointer_proc.stdin.write(command + "\n")
        self.pointer_proc.stdin.flush()
        answer = self.pointer_proc.stdout.readline().strip()
        check(answer == "ok", f"the virtual pointer answered {answer!r} to {command!r}")

    def place_pointer(self, x, y):
        """Puts the pointer at (x, y) as a tablet does (the start of a test's motion)."""
        self._send(f"abs {x} {y} {self.width} {SCREEN_H}")
        self.at = (x, y)

    def glide(self, x, y, step=6, pause=0.004):
        """Moves the pointer to (x, y) in relative steps of at most `step` pixels, as a mouse does."""
        x0, y0 = self.at
        n = max(1, int(max(abs(x - x0), abs(y - y0)) / step + 0.999))
        done = (0, 0)
        for i in range(1, n + 1):
            tx, ty = round((x - x0) * i / n), round((y - y0) * i / n)
            self._send(f"rel {tx - done[0]} {ty - done[1]}")
            done = (tx, ty)
            time.sleep(pause)
        self.at = (x, y)

    def button(self, down, right=False):
        self._send(("press" if down else "release") + (" right" if right else ""))

    # ---- the keyboard ----

    def hold_ctrl(self):
        """Holds Ctrl down on a virtual keyboard of wtype's until release_ctrl: wtype sets the
        modifier, then types what comes on its standard input until it ends, then clears it."""
        proc = subprocess.Popen(["wtype", "-M", "ctrl", "-", "-m", "ctrl"], env=self.env, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.tmp, "wtype.log"), "a"))
        self.procs.append(proc)
        wait_for(lambda: any(i.get("type") == "keyboard" for i in json.loads(self.swaymsg("-t", "get_inputs", "-r"))),
                 "wtype's keyboard on the seat")
        return proc

    def release_ctrl(self, proc):
        proc.stdin.close()
        check(proc.wait(timeout=DEFAULT_TIMEOUT) == 0, "wtype failed")

    def keyboards(self):
        return sum(i.get("type") == "keyboard" for i in json.loads(self.swaymsg("-t", "get_inputs", "-r")))

    def plug_keyboard(self):
        """A keyboard of wtype's on the seat until unplug_keyboard, typing nothing (wtype reads its
        standard input to the end before it types): the seat has a keyboard meanwhile."""
        before = self.keyboards()
        proc = subprocess.Popen(["wtype", "-"], env=self.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(self.tmp, "wtype.log"), "a"), text=True)
        self.procs.append(proc)
        wait_for(lambda: self.keyboards() > before, "wtype's keyboard on the seat")
        return proc

    def press_key(self, name):
        """Presses and releases a key (its keysym's name) on a keyboard of its own, which comes and
        goes besides the seat's others."""
        out = subprocess.run(["wtype", "-k", name], env=self.env, capture_output=True, text=True,
                             timeout=DEFAULT_TIMEOUT)
        check(out.returncode == 0, f"wtype -k {name} failed: {out.stderr}")

    def unplug_keyboard(self, proc):
        before = self.keyboards()
        proc.stdin.close()
        check(proc.wait(timeout=DEFAULT_TIMEOUT) == 0, "wtype failed")
        wait_for(lambda: self.keyboards() < before, "wtype's keyboard gone from the seat")

    def keyboard_off_every_view(self):
        """Whether the seat's keyboard is on no window of the tree: on a layer surface (or none)."""
        seats = json.loads(self.swaymsg("-t", "get_seats", "-r"))
        return all(seat.get("focus") == 0 for seat in seats) and self.focused_app() is None
