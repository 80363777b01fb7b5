#!/usr/bin/env python3
"""The clock on the full GNOME Shell 43 (nested on an Xvfb), with GNOME's AppIndicator extension
and without it: no layer shell there either, so the clock is an X11 client of Xwayland as under
mutter alone, with the shell's top bar and (with the extension) its tray above. The clock hides
under the pointer and is back within a second of the pointer leaving onto foot or the empty
desktop; its menu closes by Escape and by a click elsewhere.

Usage: gnome_shell_test.py TARNWELL_BINARY [case ...]
"""

import subprocess

import nested
import mutter_test
from nested import DEFAULT_TIMEOUT, check, wait_for

APPINDICATOR = "ubuntu-appindicators@ubuntu.com"
WATCHER = "org.kde.StatusNotifierWatcher"


def watcher_owner(session):
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                          "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", WATCHER],
                         env=session.env, capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
    return out.stdout.strip() == "(true,)"


def with_tray(case, tray):
    """The case, once the session's tray is as asked: the extension's watcher on the bus or none."""
    def run(session, binary):
        if tray:
            wait_for(lambda: watcher_owner(session), "the AppIndicator extension's watcher on the bus")
        else:
            check(not watcher_owner(session), "a StatusNotifierWatcher without the extension")
        case(session, binary)
    return run


CASES = [(name + suffix, with_tray(case, bool(extensions)), {"extensions": extensions})
         for suffix, extensions in [("", ()), ("_with_appindicator", (APPINDICATOR,))]
         for name, case in mutter_test.CASES]


if __name__ == "__main__":
    nested.main("gnome-shell", CASES, logs=("compositor", "tarnwell", "foot"))
