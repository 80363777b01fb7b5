#!/usr/bin/env python3
"""The tray icon on Cinnamon (its window manager and panel, `cinnamon --replace`, on Xvfb with a
session bus of the test's own), whose StatusNotifierWatcher is xapp-sn-watcher: that watcher
forgets every item whose bus name begins with the name of any client that leaves the bus, and
"Restart Cinnamon" (a second `cinnamon --replace`) is such a client. The clock's item is arranged
to carry a name that the leaving Cinnamon's name begins, as it does on a desktop by chance; the
watcher forgets it at the restart, and the item must come back by itself, once, and still work."""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, Session, check, main, require_tools, session_case, wait_for  # noqa: E402
from sni_tray_test import parse_gvariant  # noqa: E402

INI = "[wx]\nwx=300\n[wy]\nwy=300\n"
WATCHER = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
BUS = ("org.freedesktop.DBus", "/org/freedesktop/DBus")


class Cinnamon:
    """A session bus in the session's X server, and Cinnamon on it as window manager and panel."""

    def __init__(self, session):
        require_tools("cinnamon", "dbus-daemon", "gdbus", "/usr/libexec/xapps/sn-watcher/xapp-sn-watcher")
        self.session = session
        socket = os.path.join(session.tmp, "bus")
        self.address = f"unix:path={socket}"
        session.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={self.address}"], "dbus")
        wait_for(lambda: os.path.exists(socket), "the session bus's socket")
        self.env = dict(session.env, DBUS_SESSION_BUS_ADDRESS=self.address)
        wait_for(lambda: self.gdbus(*BUS, "org.freedesktop.DBus.GetId") is not None, "the session bus to answer")
        self.cinnamon = None
        self.start()

    def start(self):
        """`cinnamon --replace`: the first start, or "Restart Cinnamon"; returns the bus name of the
        Cinnamon that ran before (None at the first start)."""
        before = self.owner("org.Cinnamon")
        self.cinnamon = self.session.spawn(["cinnamon", "--replace"], "cinnamon", env=dict(
            self.env, XDG_CURRENT_DESKTOP="X-Cinnamon", LIBGL_ALWAYS_SOFTWARE="1"))
        wait_for(lambda: self.owner("org.Cinnamon") not in (None, before), "Cinnamon on the bus", timeout=30)
        wait_for(lambda: self.watcher_property("IsStatusNotifierHostRegistered") is True,
                 "xapp-sn-watcher on the bus with a host", timeout=20)
        if before is not None:
            wait_for(lambda: before not in self.names(), "the Cinnamon before to leave the bus")
        return before

    def gdbus(self, dest, path, method, *args):
        out = subprocess.run(["gdbus", "call", "--session", "--dest", dest, "--object-path", path, "--method", method,
                              "--", *args], env=self.env, capture_output=True, text=True, timeout=10)
        return parse_gvariant(out.stdout) if out.returncode == 0 else None

    def names(self):
        """The bus's names; the last unique name is the asking connection's own, the newest."""
        reply = self.gdbus(*BUS, "org.freedesktop.DBus.ListNames")
        return reply[0] if reply else []

    def owner(self, name):
        reply = self.gdbus(*BUS, "org.freedesktop.DBus.GetNameOwner", name)
        return reply[0] if reply else None

    def pid_of(self, name):
        reply = self.gdbus(*BUS, "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
        return reply[0] if reply else None

    def watcher_property(self, name):
        reply = self.gdbus(*WATCHER, "org.freedesktop.DBus.Properties.Get", WATCHER[0], name)
        return reply[0] if reply else None

    def items_of(self, pid):
        """The watcher's entries that name an item of the process; None when the watcher did not
        answer (a call that timed out on a loaded machine tells nothing of its list)."""
        entries = self.watcher_property("RegisteredStatusNotifierItems")
        if entries is None:
            return None
        return [e for e in entries if self.pid_of(e.partition("/")[0]) == pid]

    def take_names_up_to(self, prefix, spare=8):
        """Connects and leaves until the next `spare` unique names all begin with `prefix` (":1.1"
        gives ":1.10" to ":1.19", or ":1.100" on): what the clock connects with next will."""
        def number(name):
            return int(name.rpartition(".")[2])

        newest = max(number(n) for n in self.names() if n.startswith(":1."))
        head = prefix.rpartition(".")[2]
        target = newest + 1
        while not all(str(n).startswith(head) for n in range(target, target + spare)):
            target += 1
        for _ in range(target - newest - 1):
            self.gdbus(*BUS, "org.freedesktop.DBus.GetId")


@session_case(tray=False, wm="openbox")
def item_back_after_restart_cinnamon(session, binary):
    # openbox leaves at once: Cinnamon replaces it.
    cinnamon = Cinnamon(session)
    leaving = cinnamon.owner("org.Cinnamon")
    cinnamon.take_names_up_to(leaving)
    clock = Clock(session, binary, ini=INI, env={"DBUS_SESSION_BUS_ADDRESS": cinnamon.address})
    first = wait_for(lambda: cinnamon.items_of(clock.proc.pid), "the clock's item registered with the watcher")
    check(len(first) == 1 and first[0].startswith(leaving),
          f"the item {first} does not carry a name that {leaving} begins: the case does not arise")

    # "Restart Cinnamon": the watcher forgets the item (xapp-sn-watcher's own fault), and it comes back.
    check(cinnamon.start() == leaving, "the restart replaced another Cinnamon")
    gone = time.monotonic()  # the Cinnamon before has left the bus
    # The watcher may still list the old entry for a moment after the Cinnamon before left: the
    # item is back once the list names it anew.
    def back():
        items = cinnamon.items_of(clock.proc.pid)
        return items if items and items != first else None

    again = wait_for(back, f"the clock's item back with the watcher under a new name (it had {first})", timeout=10)
    print(f"the item back {time.monotonic() - gone:.2f} s after the Cinnamon before left", flush=True)
    check(len(again) == 1, f"the item registered once, not {again}")
    check(again != first, f"the watcher never forgot {first}: the case did not arise")
    # Still the item: its left press toggles the clock.
    service, _, path = again[0].partition("/")
    cinnamon.gdbus(service, "/" + path, "org.kde.StatusNotifierItem.Activate", "0", "0")
    wait_for(lambda: not clock.visible(), "Activate on the item come back to hide the clock")
    cinnamon.gdbus(service, "/" + path, "org.kde.StatusNotifierItem.Activate", "0", "0")
    wait_for(clock.visible, "Activate to show it again")
    def listed():
        items = cinnamon.items_of(clock.proc.pid)
        return None if items is None else (items,)

    after = wait_for(listed, "the watcher's list once more")[0]
    check(len(after) == 1, f"one item after all, not {after}")


if __name__ == "__main__":
    main([("item_back_after_restart_cinnamon", item_back_after_restart_cinnamon)])
