#!/usr/bin/env python3
"""The tray icon on StatusNotifierItem hosts: xfce4-panel with its notification area (systray
plugin) and lxqt-panel with its statusnotifier plugin, each also the StatusNotifierWatcher, on a
session bus of the test's own. The item registers with the watcher, a left press on it toggles
the clock, and it exports the clock's menu as a D-Bus menu, which the panel draws on a right
press ("Second Hand" a check item, its box drawn from the start); "Second Hand", "Timer Setting
..." and "exit" chosen there act as they do in the clock's own pop-up. A restarted panel gets the
item back, and a panel that starts after the clock gets it too (with no host, the menu opens from
the face)."""

import ctypes
import ctypes.util
import os
import re
import signal
import subprocess
import sys
from collections import Counter

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DEFAULT_TIMEOUT, Clock, Failure, check, main, require_tools, session_case, wait_for  # noqa: E402
from tray_test import second_hand_from_the_face  # noqa: E402

WX, WY = 300, 300
INI = f"[wx]\nwx={WX}\n[wy]\nwy={WY}\n"
PANEL_HEIGHT = 28
WATCHER = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")

# xfce4-panel: one panel at the top of the screen with the notification area alone.
XFCE_PANEL_XML = f"""<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="{PANEL_HEIGHT}"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""

# lxqt-panel: the same with its statusnotifier plugin.
LXQT_PANEL_CONF = f"""panels=panel1

[panel1]
plugins=statusnotifier
position=Top
desktop=0
panelSize={PANEL_HEIGHT}

[statusnotifier]
type=statusnotifier
"""


class Host:
    """A panel that is a StatusNotifierItem host: how to set it up and start it, and the
    WM_CLASS of the windows it draws the menu in."""

    def __init__(self, name, argv, config_path, config, menu_class, env=None):
        self.name, self.argv, self.config_path, self.config = name, argv, config_path, config
        self.menu_class, self.env = menu_class, env or {}


HOSTS = [
    Host("xfce4-panel", ["xfce4-panel", "--disable-wm-check"],
         ("xfce4", "xfconf", "xfce-perchannel-xml", "xfce4-panel.xml"), XFCE_PANEL_XML, "wrapper-2.0"),
    Host("lxqt-panel", ["lxqt-panel"], ("lxqt", "panel.conf"), LXQT_PANEL_CONF, "lxqt-panel",
         env={"QT_QPA_PLATFORM": "xcb"}),
]

# The clock's menu as a host gets it, in display order: (label, children); a separator as "-".
PRESETS = ["10 sec", "30 sec", "1 min", "3 min", "5 min", "10 min", "15 min", "30 min", "45 min", "1 hour"]
MENU = [("Second Hand", None), ("Timer Setting ...", None), ("Quick Timer", PRESETS), ("-", None),
        ("Time Stamp", None), ("Quenby ", None), ("-", None), ("VELDRIN Ver.1.01", None), ("  by Hollebrin", None),
        ("-", None), ("exit", None)]


# ---- the text form of D-Bus values that gdbus prints ----

def parse_gvariant(text):
    """The value gdbus printed, as Python values: tuples, lists, dicts, str, int, bool."""
    pos = 0

    def skip():
        nonlocal pos
        while pos < len(text) and text[pos] in " \n\t,":
            pos += 1

    def value():
        nonlocal pos
        skip()
        # Type annotations: "uint32 1", "@av []", "objectpath '/x'", "byte 0x00".
        m = re.compile(r"(@[a-z{}()]+|uint32|int32|uint16|int16|uint64|int64|byte|objectpath|signature|double)\s+")
        t = m.match(text, pos)
        if t:
            pos = t.end()
        c = text[pos]
        if c in "([{<":
            close = {"(": ")", "[": "]", "{": "}", "<": ">"}[c]
            pos += 1
            items = []
            while True:
                skip()
                if text[pos] == close:
                    pos += 1
                    break
                key = value()
                skip()
                if c == "{" and text[pos] == ":":
                    pos += 1
                    items.append((key, value()))
                else:
                    items.append(key)
            if c == "{":
                return dict(items)
            if c == "<":
                return items[0]
            return tuple(items) if c == "(" else items
        if c in "'\"":
            out, pos = [], pos + 1
            while text[pos] != c:
                if text[pos] == "\\":
                    pos += 1
                out.append(text[pos])
                pos += 1
            pos += 1
            return "".join(out)
        m = re.compile(r"true|false|-?0x[0-9a-fA-F]+|-?\d+(\.\d+)?").match(text, pos)
        check(m, f"cannot read the D-Bus value at {text[pos:pos + 40]!r}")
        pos = m.end()
        word = m.group(0)
        if word in ("true", "false"):
            return word == "true"
        return int(word, 0) if "." not in word else float(word)

    return value()


class Xtest:
    """Pointer motion as a mouse makes it (XTEST), on a display connection of its own."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        path = ctypes.util.find_library("Xtst")
        check(path is not None, "libXtst is not installed")
        self.xtst = ctypes.CDLL(path)
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display_name.encode())
        check(self.dpy, f"cannot open {display_name}")

    def move(self, session, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.x11.XFlush(self.dpy)
        wait_for(lambda: session.pointer() == (x, y), f"the pointer at ({x}, {y})")

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


class Desktop:
    """A session bus of its own and a host's panel on it, in the session's X server."""

    def __init__(self, session, host, panel=True):
        require_tools("dbus-daemon", "gdbus", host.argv[0])
        self.session = session
        self.host = host
        self.panel = None
        self.icon = None
        self.procs = []
        socket = os.path.join(session.tmp, "bus")
        self.address = f"unix:path={socket}"
        self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={self.address}"], "dbus")
        wait_for(lambda: os.path.exists(socket), "the session bus's socket")
        self.env = dict(session.env, DBUS_SESSION_BUS_ADDRESS=self.address)
        config = os.path.join(self.env["XDG_CONFIG_HOME"], *host.config_path)
        os.makedirs(os.path.dirname(config), exist_ok=True)
        with open(config, "w") as f:
            f.write(host.config)
        self.xtest = Xtest(session.display)
        wait_for(lambda: self.gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus.GetId") is not None, "the session bus to answer")
        if panel:
            self.start_panel()

    def _spawn(self, argv, name, env=None):
        # A process group of its own: the panel's plugins and the bus's services end with it.
        log = open(os.path.join(self.session.tmp, name + ".log"), "a")
        proc = subprocess.Popen(argv, env=env or self.session.env, stdout=log,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(proc)
        return proc

    def _end(self, proc):
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()

    def start_panel(self):
        self.panel = self._spawn(self.host.argv, self.host.name, dict(self.env, **self.host.env))
        wait_for(lambda: self.watcher_property("IsStatusNotifierHostRegistered") is True,
                 "the panel's notification area to register as a host with its watcher")

    def stop_panel(self):
        self._end(self.panel)
        self.panel = None
        wait_for(lambda: self.watcher_property("IsStatusNotifierHostRegistered") is None,
                 "the watcher to leave the bus with the panel")

    def close(self):
        self.xtest.close()
        for proc in reversed(self.procs):
            if proc.poll() is None:
                self._end(proc)

    # ---- D-Bus ----

    def gdbus(self, dest, path, method, *args):
        """The method's reply, parsed; None when the call failed."""
        out = subprocess.run(["gdbus", "call", "--session", "--dest", dest, "--object-path", path, "--method", method,
                              "--", *args], env=self.env, capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
        return parse_gvariant(out.stdout) if out.returncode == 0 else None

    def watcher_property(self, name):
        reply = self.gdbus(*WATCHER, "org.freedesktop.DBus.Properties.Get", WATCHER[0], name)
        return reply[0] if reply else None

    def item_of(self, pid):
        """(bus name, object path) of the item that the process registered with the watcher; None without one."""
        for entry in self.watcher_property("RegisteredStatusNotifierItems") or []:
            service, _, path = entry.partition("/")
            owner = self.gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.GetConnectionUnixProcessID", service)
            if owner and owner[0] == pid:
                return service, "/" + path
        return None

    def item_property(self, item, name):
        reply = self.gdbus(item[0], item[1], "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name)
        return reply[0] if reply else None

    def menu_layout(self, item):
        """The item's D-Bus menu as the host asks for it: [(label, props, children)] of the root."""
        menu = self.item_property(item, "Menu")
        check(menu and menu != "/NO_DBUSMENU", f"the item exports no menu: {menu!r}")
        reply = self.gdbus(item[0], menu, "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]")
        check(reply is not None, "GetLayout failed")

        def node(n):
            _, props, children = n
            label = "-" if props.get("type") == "separator" else props.get("label")
            return label, props, [node(c) for c in children]

        return node(reply[1])[2]

    # ---- the panel's icon and menu ----

    def panel_strip(self):
        img = self.session.screenshot()
        return [[img.at(x, y) for x in range(img.width)] for y in range(PANEL_HEIGHT)]

    def find_icon(self, before, timeout=DEFAULT_TIMEOUT):
        """Where the panel drew the clock's icon: the box of the panel's pixels that changed since
        `before` (the panel without it), once they have settled; kept for later presses."""
        last = [None]

        def changed():
            now = self.panel_strip()
            points = [(x, y) for y in range(PANEL_HEIGHT) for x in range(len(now[y])) if now[y][x] != before[y][x]]
            if not points:
                return None
            xs, ys = [p[0] for p in points], [p[1] for p in points]
            box = (min(xs), min(ys), max(xs), max(ys))
            if not (8 <= box[2] - box[0] <= 2 * PANEL_HEIGHT and 8 <= box[3] - box[1]):
                return None
            seen, last[0] = last[0], (box, self.box_pixels(now, box))
            return box if seen == last[0] else None  # the same twice running: drawn

        box = wait_for(changed, "the clock's icon drawn in the panel", timeout)
        self.icon = ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
        self.icon_box, self.icon_pixels = box, self.box_pixels(self.panel_strip(), box)
        return self.icon

    @staticmethod
    def box_pixels(strip, box):
        return [row[box[0]:box[2] + 1] for row in strip[box[1]:box[3] + 1]]

    def icon_drawn_again(self):
        """Waits until the panel shows the icon where it showed it before, as it was."""
        wait_for(lambda: self.box_pixels(self.panel_strip(), self.icon_box) == self.icon_pixels,
                 "the clock's icon drawn again in its place")

    def host_menus(self):
        """The pop-up menus the panel shows, as xwininfo sees them."""
        found = []
        for win in self.session.search(["--onlyvisible", "--class", "^" + re.escape(self.host.menu_class) + "$"]):
            try:
                if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in self.session.run(["xprop", "-id", str(win),
                                                                          "_NET_WM_WINDOW_TYPE"]):
                    found.append(self.session.info(win))
            except (subprocess.CalledProcessError, AttributeError):
                continue
        return found

    def press_icon(self, button, offset=0):
        check(self.icon is not None, "the icon was not found in the panel")
        x, y = self.icon
        self.xtest.move(self.session, x + offset, y)
        self.session.xdotool("click", str(button))

    def right_press_on_icon(self, offset=0):
        self.press_icon(3, offset)
        return wait_for(self.host_menus, "the panel to show the menu on a right press on the icon")[0]


def menu_shape(layout):
    return [(label, [c[0] for c in children] or None) for label, _, children in layout]


def second_hand_marked(layout):
    props = layout[0][1]
    check(layout[0][0] == "Second Hand", f"the first item: {layout[0][0]!r}")
    return props.get("toggle-type") == "checkmark" and props.get("toggle-state") == 1


def item_lefts(session, menu):
    """Where the drawing of each item of a menu the panel shows begins, from the menu's left edge,
    top to bottom: the items are the bands of rows with something drawn in them between blank
    rows and separators (rows drawn across)."""
    img = session.screenshot()
    x0, y0, w, h = menu["x"], menu["y"], menu["w"], menu["h"]
    cols = range(x0 + 3, x0 + w - 3)
    rows = range(y0 + 3, y0 + h - 3)
    background = Counter(img.at(x, y) for y in rows for x in cols).most_common(1)[0][0]
    lefts, band = [], None
    for y in rows:
        drawn = [x for x in cols if sum(abs(a - b) for a, b in zip(img.at(x, y), background)) > 96]
        if not drawn or len(drawn) > 0.7 * len(cols):
            if band is not None:
                lefts.append(band - x0)
            band = None
            continue
        band = drawn[0] if band is None else min(band, drawn[0])
    return lefts + ([band - x0] if band is not None else [])


def face(session):
    img = session.screenshot()
    return b"".join(bytes(img.at(WX + i, WY + j)) for j in range(88) for i in range(88))


def second_hand_moves(session):
    """True once the face changed twice: only the second hand changes it more than once a minute."""
    changes, previous = 0, face(session)

    def moved_twice():
        nonlocal changes, previous
        now = face(session)
        if now != previous:
            changes, previous = changes + 1, now
        return changes >= 2

    return wait_for(moved_twice, "the face to show the second hand moving", timeout=5)


def on_hosts(panel=True):
    """A case taking (session, desktop, binary), run once on each host: [(name, case)]."""
    def wrap(fn):
        cases = []
        for host in HOSTS:
            def run(session, binary, host=host):
                desktop = Desktop(session, host, panel=panel)
                try:
                    fn(session, desktop, binary)
                finally:
                    desktop.close()

            cases.append((f"{fn.__name__}[{host.name}]", session_case(tray=False)(run)))
        return cases

    return wrap


@on_hosts()
def menu_drawn_by_the_host(session, desktop, binary):
    without_icon = desktop.panel_strip()
    clock = Clock(session, binary, ini=INI, env={"DBUS_SESSION_BUS_ADDRESS": desktop.address})
    item = wait_for(lambda: desktop.item_of(clock.proc.pid), "the clock's item registered with the watcher")
    desktop.find_icon(without_icon)
    check(desktop.item_property(item, "ItemIsMenu") is False, "the left press is the item's own (ItemIsMenu)")
    tooltip = desktop.item_property(item, "ToolTip")
    check(tooltip is not None and tooltip[2] == "VELDRIN", f"the tip: {tooltip!r}")

    # The left press toggles the clock (presses a few pixels apart: no double click).
    desktop.press_icon(1, offset=-3)
    wait_for(lambda: not clock.visible(), "a left press on the icon to hide the clock")
    desktop.press_icon(1, offset=3)
    wait_for(clock.visible, "a second left press on the icon to show the clock")

    # The layout the host asks for: the clock's tree, captions as they are, no second hand yet.
    layout = desktop.menu_layout(item)
    check(menu_shape(layout) == MENU, f"the menu's layout: {menu_shape(layout)}")
    check(layout[2][1].get("children-display") == "submenu", "Quick Timer opens a sub-menu")
    check(not second_hand_marked(layout), "Second Hand marked without the setting")
    props = layout[0][1]
    check(props.get("toggle-type") == "checkmark" and props.get("toggle-state") == 0,
          f"Second Hand a check item, unmarked, before it was ever turned on: {props}")

    # A real right press on the panel's icon: the panel shows the menu, with the check item's
    # empty box before "Second Hand" (left of where the labels begin); "Second Hand" chosen there.
    menu = desktop.right_press_on_icon()
    check(menu["y"] >= PANEL_HEIGHT - 1 and menu["h"] > 11 * 15, f"the menu's window: {menu}")

    drawn = []

    def box_before_labels():
        drawn[:] = item_lefts(session, menu)
        return len(drawn) >= 8 and drawn[0] < drawn[1] - 4

    try:
        wait_for(box_before_labels, "the panel to draw the box of Second Hand before the labels", timeout=5)
    except Failure:
        raise Failure(f"no box before Second Hand: the menu's items begin at x = {drawn}") from None
    session.xdotool("key", "Down", "Return")
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "seh=-1 from the panel's menu")
    wait_for(lambda: not desktop.host_menus(), "the panel's menu to close")
    second_hand_moves(session)
    check(second_hand_marked(desktop.menu_layout(item)), "the menu's Second Hand mark after the toggle")

    # "Timer Setting ..." opens the alarm dialog.
    desktop.right_press_on_icon(offset=3)
    session.xdotool("key", "Down", "Down", "Return")
    wait_for(lambda: clock.window_titled("Timer Setting"), "the alarm dialog from the panel's menu")
    # A press while the menu before is still shown only closes that menu.
    wait_for(lambda: not desktop.host_menus(), "the panel's menu to close")

    # "exit": the program ends and the item leaves the watcher.
    desktop.right_press_on_icon(offset=-3)
    session.xdotool("key", "Up", "Return")
    check(clock.wait_exit() == 0, "exit from the panel's menu")
    wait_for(lambda: not desktop.watcher_property("RegisteredStatusNotifierItems"), "the item to go away")


@on_hosts()
def restarted_panel_gets_the_item_back(session, desktop, binary):
    without_icon = desktop.panel_strip()
    clock = Clock(session, binary, ini=INI, env={"DBUS_SESSION_BUS_ADDRESS": desktop.address})
    wait_for(lambda: desktop.item_of(clock.proc.pid), "the clock's item registered with the watcher")
    desktop.find_icon(without_icon)
    desktop.stop_panel()
    check(clock.visible(), "the clock runs on without the panel")
    desktop.start_panel()
    item = wait_for(lambda: desktop.item_of(clock.proc.pid), "the item registered with the restarted panel")
    desktop.icon_drawn_again()
    check(menu_shape(desktop.menu_layout(item)) == MENU, "the menu after the restart")
    desktop.right_press_on_icon()
    session.xdotool("key", "Escape")
    wait_for(lambda: not desktop.host_menus(), "the panel's menu to close on Esc")


@on_hosts(panel=False)
def panel_started_later_gets_the_item(session, desktop, binary):
    clock = Clock(session, binary, ini=INI, env={"DBUS_SESSION_BUS_ADDRESS": desktop.address})
    # A session bus with no watcher on it, as on a desktop without a tray: the menu from the face.
    check(clock.visible(), "the clock runs with no tray host")
    second_hand_from_the_face(session, clock)
    desktop.start_panel()
    item = wait_for(lambda: desktop.item_of(clock.proc.pid), "the item registered with a panel started later")
    layout = desktop.menu_layout(item)
    check(menu_shape(layout) == MENU, "the menu of the item made later")
    check(second_hand_marked(layout), "the Second Hand mark as the face's menu left it")


if __name__ == "__main__":
    main(menu_drawn_by_the_host + restarted_panel_gets_the_item_back + panel_started_later_gets_the_item)
