#!/usr/bin/env python3
"""The tray icon in an XEmbed tray host: docked at start, docked again by a host that comes
later or restarts, the left press toggling the clock, a double click toggling once, the right
press opening the menu. With no tray host at all the clock runs, and its menu opens from the
face."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, check, main, session_case, steadily, wait_for  # noqa: E402

INI = "[wx]\nwx=300\n[wy]\nwy=300\n"


def icon_centre(session, icon):
    info = session.info(icon)
    return info["x"] + info["w"] // 2, info["y"] + info["h"] // 2


def open_menu_from_tray(session, clock, icon):
    """A right press on the icon; returns once the menu shows, so every earlier press has been handled."""
    session.move_pointer(*icon_centre(session, icon))
    session.xdotool("click", "3")
    return wait_for(clock.popup_menu, "the pop-up menu from the tray icon")


def close_menu(session, clock):
    session.xdotool("key", "Escape")
    wait_for(lambda: not clock.popup_menu(), "the menu to close on Esc")


@session_case()
def docked_at_start(session, binary):
    clock = Clock(session, binary, ini=INI)
    icon = wait_for(clock.tray_icon, "the icon docked in the tray host")
    info = session.info(icon)
    check(info["w"] > 0 and info["h"] > 0 and info["y"] < 24, f"the icon's window: {info}")


@session_case(tray=False)
def docked_by_a_later_or_restarted_host(session, binary):
    clock = Clock(session, binary, ini=INI)
    check(clock.tray_icon() is None, "an icon docked without a tray host")
    check(clock.visible(), "the clock runs without a tray host")
    session.start_tray()
    wait_for(clock.tray_icon, "the icon docked in a tray host started later")
    session.stop_tray()
    session.start_tray()
    wait_for(clock.tray_icon, "the icon docked in a restarted tray host")


def second_hand_from_the_face(session, clock):
    """Ctrl held, a right press on the face opens the menu; its first item turns the second hand on."""
    info = clock.info()
    session.xdotool("keydown", "Control_L")
    try:
        session.move_pointer(info["x"] + 44, info["y"] + 44)
        wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
        session.xdotool("click", "3")
        wait_for(clock.popup_menu, "the menu from a right press on the face")
    finally:
        session.xdotool("keyup", "Control_L")
    session.xdotool("key", "Down", "Return")
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "seh=-1 from the face's menu")


@session_case(tray=False)
def no_tray_host_menu_from_the_face(session, binary):
    clock = Clock(session, binary, ini=INI)
    check(clock.tray_icon() is None and clock.visible(), "the clock runs without a tray host")
    second_hand_from_the_face(session, clock)


@session_case()
def left_press_toggles(session, binary):
    clock = Clock(session, binary, ini=INI)
    icon = wait_for(clock.tray_icon, "the icon docked in the tray host")
    x, y = icon_centre(session, icon)
    session.move_pointer(x - 6, y)
    session.xdotool("click", "1")
    wait_for(lambda: not clock.visible(), "a left press on the icon to hide the clock")
    # A press a few pixels away is no double click, however soon it comes.
    session.move_pointer(x + 6, y)
    session.xdotool("click", "1")
    wait_for(lambda: clock.visible(), "a second left press on the icon to show the clock")
    # A double click toggles once: its second press comes as a double click, which does nothing.
    session.xdotool("click", "--repeat", "2", "--delay", "40", "1")
    # The menu is opened after the double click's presses: once it shows, they were handled.
    open_menu_from_tray(session, clock, icon)
    check(not clock.visible(), "a double click on the icon did not toggle the clock exactly once")
    close_menu(session, clock)
    # The right press opens the menu with the clock hidden too.
    check(not clock.visible(), "closing the menu showed the clock")


if __name__ == "__main__":
    main([
        ("docked_at_start", docked_at_start),
        ("docked_by_a_later_or_restarted_host", docked_by_a_later_or_restarted_host),
        ("left_press_toggles", left_press_toggles),
        ("no_tray_host_menu_from_the_face", no_tray_host_menu_from_the_face),
    ])
