#!/usr/bin/env python3
"""The pop-up menu: opened by a right press on the face with Ctrl held or on the tray icon,
chosen with the keyboard or the mouse (either button from the face, the left one from the
tray), the second-hand toggle, the time stamp on the clipboard, and exit."""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, check, main, session_case, steadily, wait_for  # noqa: E402

WX, WY = 300, 300
INI = f"[wx]\nwx={WX}\n[wy]\nwy={WY}\n"


def open_from_face(session, clock):
    """Ctrl held, a right press on the face; Ctrl is released once the menu shows."""
    session.xdotool("keydown", "Control_L")
    try:
        session.move_pointer(WX + 44, WY + 44)
        wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
        session.xdotool("click", "3")
        return wait_for(clock.popup_menu, "the menu from a right press on the face")[0]
    finally:
        session.xdotool("keyup", "Control_L")


TRAY_PRESSES = [0]


def open_from_tray(session, clock):
    icon = wait_for(clock.tray_icon, "the icon docked in the tray host")
    info = session.info(icon)
    # Two presses at one spot in quick succession make a double click, which opens nothing:
    # each press lands a few pixels from the one before.
    TRAY_PRESSES[0] += 1
    dx = 5 if TRAY_PRESSES[0] % 2 else -5
    session.move_pointer(info["x"] + info["w"] // 2 + dx, info["y"] + info["h"] // 2)
    session.xdotool("click", "3")
    return wait_for(clock.popup_menu, "the menu from a right press on the tray icon")[0]


def first_item(session, menu):
    """A point inside the menu's first item, "Second Hand"."""
    info = session.info(menu)
    return info["x"] + info["w"] // 2, info["y"] + 10


def menu_closed(clock):
    return wait_for(lambda: not clock.popup_menu(), "the menu to close")


@session_case()
def second_hand_from_the_face(session, binary):
    clock = Clock(session, binary, ini=INI)
    open_from_face(session, clock)
    session.xdotool("key", "Down", "Return")
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "seh=-1 in the settings file")
    menu_closed(clock)
    # After the menu the position is written again, and the zone now ends at wx + 94.
    check(clock.setting("wx", "wx") == str(WX) and clock.setting("wy", "wy") == str(WY),
          f"position after the menu: {clock.read_ini()}")
    open_from_face(session, clock)
    session.xdotool("key", "Down", "Return")
    wait_for(lambda: clock.setting("seh", "seh") == "0", "seh=0 after the second toggle")


@session_case()
def buttons_that_choose(session, binary):
    clock = Clock(session, binary, ini=INI)
    # From the tray a right click on an item chooses nothing; the left button chooses it.
    menu = open_from_tray(session, clock)
    session.move_pointer(*first_item(session, menu))
    session.xdotool("click", "3")
    check(clock.popup_menu(), "a right click on an item closed the tray's menu")
    session.xdotool("key", "Escape")
    menu_closed(clock)
    # Opening the menu again waits for everything the right click may have started.
    menu = open_from_tray(session, clock)
    check(clock.setting("seh", "seh") is None, "a right click chose an item of the tray's menu")
    session.move_pointer(*first_item(session, menu))
    session.xdotool("click", "1")
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "a left click to choose \"Second Hand\"")
    menu_closed(clock)
    # From the face either button chooses.
    menu = open_from_face(session, clock)
    session.move_pointer(*first_item(session, menu))
    session.xdotool("click", "3")
    wait_for(lambda: clock.setting("seh", "seh") == "0", "a right click on the face's menu to choose")
    menu_closed(clock)


@session_case()
def dismissed_by_esc_and_by_a_click_elsewhere(session, binary):
    clock = Clock(session, binary, ini=INI)
    open_from_tray(session, clock)
    session.xdotool("key", "Escape")
    menu_closed(clock)
    open_from_tray(session, clock)
    session.move_pointer(20, 700)
    session.xdotool("click", "1")
    menu_closed(clock)
    check(clock.setting("seh", "seh") is None, "dismissing the menu chose an item")


def clipboard(session):
    out = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=session.env, capture_output=True,
                         text=True, timeout=10)
    return out.stdout if out.returncode == 0 else None


@session_case()
def time_stamp_on_the_clipboard(session, binary):
    # A locale whose short date has a two-digit year: the stamp carries the full year.
    session.env["LANG"] = "de_DE.UTF-8"
    clock = Clock(session, binary, ini=INI)
    subprocess.run(["xclip", "-selection", "clipboard"], input="earlier text", env=session.env, text=True,
                   timeout=10)
    wait_for(lambda: clipboard(session) == "earlier text", "the earlier clipboard text")
    before = time.localtime()
    open_from_tray(session, clock)
    # Second Hand, Timer Setting ..., Quick Timer, (line), Time Stamp
    session.xdotool("key", "Down", "Down", "Down", "Down", "Return")
    text = wait_for(lambda: clipboard(session) != "earlier text" and clipboard(session), "the time stamp")
    after = time.localtime()
    expected = {time.strftime("%d.%m.%Y %H:%M", t) for t in (before, after)}
    check(text in expected, f"time stamp {text!r}, expected one of {sorted(expected)}")
    # The clipboard stays readable while the clock runs.
    check(clipboard(session) == text, "the time stamp did not stay on the clipboard")


@session_case()
def exit_removes_the_icon_and_ends(session, binary):
    clock = Clock(session, binary, ini=INI)
    icon = wait_for(clock.tray_icon, "the icon docked in the tray host")
    open_from_tray(session, clock)
    session.xdotool("key", "Up", "Return")  # the last item: "exit"
    status = clock.wait_exit()
    check(status == 0, f"exit status {status}")
    ini = clock.read_ini()
    check(("seh", "seh") not in ini, f"exit wrote settings: {ini}")
    wait_for(lambda: icon not in session.search(["--name", "."]) and clock.tray_icon() is None,
             "the icon to leave the tray host")


@session_case()
def window_manager_close_ends_the_program(session, binary):
    clock = Clock(session, binary, ini=INI)
    icon = wait_for(clock.tray_icon, "the icon docked in the tray host")
    session.xlib.request_close(clock.window)
    status = clock.wait_exit()
    check(status == 0, f"exit status {status} after the window manager's close")
    wait_for(lambda: icon not in session.search(["--name", "."]) and clock.tray_icon() is None,
             "the icon to leave the tray host")


if __name__ == "__main__":
    main([
        ("second_hand_from_the_face", second_hand_from_the_face),
        ("buttons_that_choose", buttons_that_choose),
        ("dismissed_by_esc_and_by_a_click_elsewhere", dismissed_by_esc_and_by_a_click_elsewhere),
        ("time_stamp_on_the_clipboard", time_stamp_on_the_clipboard),
        ("exit_removes_the_icon_and_ends", exit_removes_the_icon_and_ends),
        ("window_manager_close_ends_the_program", window_manager_close_ends_the_program),
    ])
