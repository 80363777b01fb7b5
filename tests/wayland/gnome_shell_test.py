#!/usr/bin/env python3
"""The clock on the full GNOME Shell 43 (nested on an Xvfb), with GNOME's AppIndicator extension
and without it: no layer shell there either, so the clock is an X11 client of Xwayland as under
mutter alone, with the shell's top bar and (with the extension) its tray above. The clock hides
under the pointer and is back within a second of the pointer leaving onto foot or the empty
desktop; its menu closes by Escape and by a click elsewhere. With the extension the clock's
icon is in the top bar: the extension opens the icon's menu on a single left click and asks the
clock to hide or show on a double click; the menu's items work.

Usage: gnome_shell_test.py TARNWELL_BINARY [case ...]
"""

import subprocess
import time

import nested
import mutter_test
import harness  # noqa: E402 - nested puts the end-to-end tests' folder on the path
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


def bar_changes(session, bare, top=0, bottom=32, left=nested.SCREEN_W // 2 + 100):
    """The bounding box (x0, y0, x1, y1) of what differs from `bare` right of `left` between the
    rows top and bottom (the date's label in the middle of the bar changes by itself)."""
    image = session.screenshot()
    points = [(x, y) for y in range(top, bottom, 2) for x in range(left, nested.SCREEN_W, 2)
              if image.at(x, y) != bare.at(x, y)]
    if not points:
        return None
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return (min(xs), min(ys), max(xs), max(ys))


def tray_menu(session, bare, icon):
    """The box of the extension's menu below the icon, None while none shows (GNOME Shell's
    banners come further left, in the middle of the screen)."""
    box = bar_changes(session, bare, top=36, bottom=420, left=icon[0] - 160)
    return box if box and box[3] - box[1] > 100 else None


def tray_icon_double_click_toggles_and_its_menu_works(session, binary):
    bare = session.screenshot()
    clock = harness.Clock(session, binary, ini="[wx]\nwx=100\n[wy]\nwy=500\n")
    icon = wait_for(lambda: bar_changes(session, bare), "the clock's icon in the top bar")
    at = ((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2)
    session.glide(*at)

    # The extension counts two presses within GNOME's double-click time as a double click: each
    # gesture here begins once that time has passed since the press before.
    double_click = int(subprocess.run(["gsettings", "get", "org.gnome.desktop.peripherals.mouse", "double-click"],
                                      env=session.env, capture_output=True, text=True, check=True,
                                      timeout=DEFAULT_TIMEOUT).stdout.split()[-1]) / 1000
    last = [0.0]

    def apart():
        wait_for(lambda: time.monotonic() - last[0] > double_click, "the double-click time to pass")

    def click(times=1, right=False):
        apart()
        for _ in range(times):
            session.button(True, right=right)
            session.button(False, right=right)
        last[0] = time.monotonic()

    # A single left click: the extension opens the menu of an icon that has one (it asks the
    # clock for nothing); Escape closes it.
    click()
    wait_for(lambda: tray_menu(session, bare, icon), "the extension's menu after a left click")
    check(clock.visible(), "a single left click hid the clock")
    session.key("Escape")
    wait_for(lambda: not tray_menu(session, bare, icon), "Escape to close the extension's menu")
    # A double click hides the clock, the next shows it again.
    for shown in (False, True):
        click(times=2)
        wait_for(lambda: clock.visible() == shown, f"a double click to {'show' if shown else 'hide'} the clock")
        apart()  # a menu that a single click would open is there by now
        check(not tray_menu(session, bare, icon), "a menu open after the double click")
    # A right click opens the clock's menu; its first item, chosen, toggles the second hand.
    click(right=True)
    menu = wait_for(lambda: tray_menu(session, bare, icon), "the menu after a right click")
    session.glide(menu[0] + 80, menu[1] + 24)
    click()
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "\"Second Hand\" chosen from the extension's menu")
    wait_for(lambda: not tray_menu(session, bare, icon), "the menu closed after the choice")


CASES = [(name + suffix, with_tray(case, bool(extensions)), {"extensions": extensions})
         for suffix, extensions in [("", ()), ("_with_appindicator", (APPINDICATOR,))]
         for name, case in mutter_test.CASES]
CASES.append(("tray_icon_double_click_toggles_and_its_menu_works_with_appindicator",
              with_tray(tray_icon_double_click_toggles_and_its_menu_works, True), {"extensions": (APPINDICATOR,)}))


if __name__ == "__main__":
    nested.main("gnome-shell", CASES, logs=("compositor", "tarnwell", "foot"))
