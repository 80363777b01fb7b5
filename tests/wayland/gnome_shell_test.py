#!/usr/bin/env python3
"""The clock on the full GNOME Shell 43 (nested on an Xvfb), with GNOME's AppIndicator extension
and without it: no layer shell there either, so the clock is an X11 client of Xwayland as under
mutter alone, with the shell's top bar and (with the extension) its tray above. The clock hides
under the pointer and is back within a second of the pointer leaving onto foot or the empty
desktop; its menu closes by Escape and by a click elsewhere. With the extension the clock's
icon is in the top bar, an XEmbed icon of the clock's own (the extension would open the menu of
a StatusNotifierItem on a single left click): a single left click hides or shows the clock, a
right click opens the clock's menu below the icon, and its items work.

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
ICON_TITLE = "VELDRIN"  # the tray icon's window, named by the icon's tip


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


def menu_below(session, bare, icon):
    """The box of a menu below the icon (the extension's), None while none shows."""
    box = bar_changes(session, bare, top=34, bottom=420, left=icon[0] - 160)
    return box if box and box[3] - box[1] > 100 else None


def tray_icon_single_click_toggles_and_its_menu_opens_beside_it(session, binary):
    bare = session.screenshot()
    clock = harness.Clock(session, binary, ini="[wx]\nwx=100\n[wy]\nwy=500\n")
    icon = wait_for(lambda: bar_changes(session, bare), "the clock's icon in the top bar")
    at = ((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2)
    session.glide(*at)

    # The extension counts two presses within GNOME's double-click time as a double click: each
    # click here begins once that time has passed since the one before.
    double_click = int(subprocess.run(["gsettings", "get", "org.gnome.desktop.peripherals.mouse", "double-click"],
                                      env=session.env, capture_output=True, text=True, check=True,
                                      timeout=DEFAULT_TIMEOUT).stdout.split()[-1]) / 1000
    last = [0.0]

    def apart():
        wait_for(lambda: time.monotonic() - last[0] > double_click, "the double-click time to pass")

    def click(right=False):
        apart()
        session.button(True, right=right)
        session.button(False, right=right)
        last[0] = time.monotonic()

    # A single left click hides the clock, the next shows it again; no menu opens.
    for shown in (False, True):
        click()
        wait_for(lambda: clock.visible() == shown, f"a single left click to {'show' if shown else 'hide'} the clock")
        apart()  # a menu that the click would open is there by now
        check(not menu_below(session, bare, icon) and not clock.popup_menu(), "a menu open after a single left click")
    # A right click opens the clock's menu below the icon (not where Xwayland last saw the
    # pointer), from the bar's edge down, across the icon's columns (shifted left to stay on the
    # screen); its first item, chosen, toggles the second hand.
    click(right=True)
    menu = session.info(wait_for(clock.popup_menu, "the clock's menu after a right click")[0])
    check(icon[3] < menu["y"] <= 40 and menu["x"] <= icon[2] and menu["x"] + menu["w"] > icon[0],
          f"the menu at {menu}, not below the icon at {icon}")
    corner = (menu["x"] + menu["w"] - 6, menu["y"] + menu["h"] - 6)
    wait_for(lambda: session.screenshot().at(*corner) != bare.at(*corner), "the menu on the screen")
    session.glide(menu["x"] + 12, menu["y"] + 10)
    click()
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "\"Second Hand\" chosen from the clock's menu")
    wait_for(lambda: not clock.popup_menu(), "the menu closed after the choice")
    # The session maps the clock anew once its menu closes (so the keyboard goes back): shown.
    wait_for(clock.visible, "the clock shown after the menu's choice")


def tray_icon_back_after_the_extension_restarts(session, binary):
    """GNOME Shell turns its extensions off while the screen is locked and on again after: the
    icon leaves the bar, shows nowhere else meanwhile, comes back, and answers a click."""
    bare = session.screenshot()
    clock = harness.Clock(session, binary, ini="[wx]\nwx=100\n[wy]\nwy=500\n")
    wait_for(lambda: bar_changes(session, bare), "the clock's icon in the top bar")
    check(clock.window_titled(ICON_TITLE), "the icon's window not shown")
    for on in (False, True):
        subprocess.run(["gnome-extensions", "enable" if on else "disable", APPINDICATOR], env=session.env, check=True,
                       timeout=DEFAULT_TIMEOUT)
        wait_for(lambda: bool(bar_changes(session, bare)) == on,
                 "the icon back in the top bar" if on else "the icon to leave the top bar")
        if not on:
            wait_for(lambda: not clock.window_titled(ICON_TITLE), "the icon's window out of sight without a tray")
    icon = bar_changes(session, bare)
    session.glide((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2)
    session.button(True)
    session.button(False)
    wait_for(lambda: not clock.visible(), "a single left click to hide the clock")


CASES = [(name + suffix, with_tray(case, bool(extensions)), {"extensions": extensions})
         for suffix, extensions in [("", ()), ("_with_appindicator", (APPINDICATOR,))]
         for name, case in mutter_test.CASES]
CASES += [(name + "_with_appindicator", with_tray(case, True), {"extensions": (APPINDICATOR,)})
          for name, case in [("tray_icon_single_click_toggles_and_its_menu_opens_beside_it",
                              tray_icon_single_click_toggles_and_its_menu_opens_beside_it),
                             ("tray_icon_back_after_the_extension_restarts", tray_icon_back_after_the_extension_restarts)]]


if __name__ == "__main__":
    nested.main("gnome-shell", CASES, logs=("compositor", "tarnwell", "foot"))
