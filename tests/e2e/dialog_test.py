#!/usr/bin/env python3
"""The alarm dialog "Timer Setting": opened from the menu, a fixed 218 x 338 client area, no
taskbar button, not hidden with the clock; edits and "OK" reach the settings file, "cancel"
writes nothing, the close box destroys it and the next opening reloads the settings."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, check, main, session_case, wait_for  # noqa: E402

WX, WY = 300, 300
INI = f"[wx]\nwx={WX}\n[wy]\nwy={WY}\n"
TITLE = "Timer Setting"
PRESSES = [0]


def open_dialog(session, clock):
    icon = wait_for(clock.tray_icon, "the icon docked in the tray host")
    info = session.info(icon)
    PRESSES[0] += 1  # each press a few pixels from the last: no double click
    session.move_pointer(info["x"] + info["w"] // 2 + (5 if PRESSES[0] % 2 else -5), info["y"] + info["h"] // 2)
    session.xdotool("click", "3")
    wait_for(clock.popup_menu, "the pop-up menu")
    session.xdotool("key", "Down", "Down", "Return")  # Second Hand, Timer Setting ...
    dialog = wait_for(lambda: clock.window_titled(TITLE), "the alarm dialog")[0]
    wait_for(lambda: session.focus_window() == dialog, "the dialog to have the focus")
    return dialog


def keys(session, *names):
    session.xdotool("key", "--delay", "20", *names)


@session_case()
def edits_and_ok_reach_the_settings(session, binary):
    clock = Clock(session, binary, ini=INI)
    dialog = open_dialog(session, clock)
    info = session.info(dialog)
    check((info["w"], info["h"]) == (218, 338), f"the dialog's client area: {info}")
    check("_NET_WM_STATE_SKIP_TASKBAR" in session.net_wm_state(dialog), "the dialog has a taskbar button")
    hints = session.run(["xprop", "-id", str(dialog), "WM_NORMAL_HINTS"])
    check("minimum size: 218 by 338" in hints and "maximum size: 218 by 338" in hints,
          f"the dialog can be resized: {hints}")

    # Hiding the clock leaves the dialog open.
    session.move_pointer(WX + 44, WY + 44)
    wait_for(lambda: not clock.visible(), "the clock to hide under the pointer")
    check(clock.window_titled(TITLE) == [dialog], "hiding the clock hid the dialog")
    session.move_pointer(700, 650)
    wait_for(clock.visible, "the clock to come back")
    session.xdotool("windowactivate", "--sync", dialog)
    wait_for(lambda: session.focus_window() == dialog, "the dialog to have the focus again")

    # The focus starts on "cancel"; Tab goes to slot 1's box, hour, minute, then slot 2's.
    keys(session, "Tab", "Tab", "Tab", "Tab", "space")              # "ON" of "Timer 2"
    keys(session, "Tab", "ctrl+a", "6")                              # its hour
    keys(session, "Tab", "ctrl+a", "3", "0")                         # its minute
    keys(session, "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space")  # on to "OK"
    wait_for(lambda: clock.setting("timer", "cm4") is not None, "OK to write the twelve keys")
    ini = clock.read_ini()
    expected = {"cc1": "0", "ct1": "0", "cm1": "0", "cc2": "1", "ct2": "6", "cm2": "30",
                "cc3": "0", "ct3": "12", "cm3": "0", "cc4": "0", "ct4": "15", "cm4": "0"}
    got = {k: ini.get(("timer", k)) for k in expected}
    check(got == expected, f"the settings after OK: {got}")
    wait_for(lambda: not clock.window_titled(TITLE), "OK to hide the dialog")


@session_case()
def cancel_writes_nothing_and_close_box_reloads(session, binary):
    clock = Clock(session, binary, ini=INI + "[timer]\nct1=7\n")
    open_dialog(session, clock)
    keys(session, "Tab", "Tab", "ctrl+a", "9")  # slot 1's hour: 9
    keys(session, "shift+Tab", "shift+Tab", "space")  # back to "cancel"
    wait_for(lambda: not clock.window_titled(TITLE), "cancel to hide the dialog")
    check(clock.setting("timer", "ct2") is None and clock.setting("timer", "ct1") == "7",
          f"cancel wrote settings: {clock.read_ini()}")

    # An edit, then the window manager's close (Alt+F4 in openbox): nothing is saved, and
    # the next opening shows the settings again, with the focus where a new dialog has it.
    open_dialog(session, clock)
    keys(session, "Tab", "Tab", "ctrl+a", "5")
    session.xdotool("key", "alt+F4")
    wait_for(lambda: not clock.window_titled(TITLE), "the close box to close the dialog")
    check(clock.proc.poll() is None, "closing the dialog ended the program")
    open_dialog(session, clock)
    # "cancel" has the focus: Tab, Tab reach slot 1's hour; copy it to the clipboard to read it.
    keys(session, "Tab", "Tab", "ctrl+a", "ctrl+c")
    text = wait_for(lambda: session.run(["xclip", "-o", "-selection", "clipboard"], check_rc=False) or None,
                    "the hour copied to the clipboard")
    check(text == "7", f"slot 1's hour after the close box: {text!r}")
    check(clock.setting("timer", "ct2") is None, f"the close box wrote settings: {clock.read_ini()}")


if __name__ == "__main__":
    main([
        ("edits_and_ok_reach_the_settings", edits_and_ok_reach_the_settings),
        ("cancel_writes_nothing_and_close_box_reloads", cancel_writes_nothing_and_close_box_reloads),
    ])
