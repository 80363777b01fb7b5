#!/usr/bin/env python3
"""The clock under the X11 window managers that users still run, with their own default
configurations: on every workspace (the window manager switches with the pager's request, as
`xdotool set_desktop` sends it)."""

import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, Session, check, main, wait_for  # noqa: E402

EVERY_DESKTOP = 0xFFFFFFFF


def current_desktop(session):
    m = re.search(r"= (\d+)", session.run(["xprop", "-root", "_NET_CURRENT_DESKTOP"]))
    return int(m.group(1)) if m else None


def window_desktop(session, win):
    m = re.search(r"= (\d+)", session.run(["xprop", "-id", str(win), "_NET_WM_DESKTOP"]))
    return int(m.group(1)) if m else None


def on_every_workspace(binary):
    for wm in ("openbox", "icewm", "fvwm3"):
        session = Session(tray=False, wm=wm)
        try:
            clock = Clock(session, binary, ini="[wx]\nwx=300\n[wy]\nwy=200\n")
            wait_for(lambda: window_desktop(session, clock.window) == EVERY_DESKTOP,
                     f"{wm}: the clock on every desktop (_NET_WM_DESKTOP)")
            session.xdotool("set_desktop", 1)
            wait_for(lambda: current_desktop(session) == 1, f"{wm}: the second workspace")
            wait_for(clock.visible, f"{wm}: the clock shown on the second workspace")
            check(window_desktop(session, clock.window) == EVERY_DESKTOP, f"{wm}: the clock left on one desktop")
            # Hidden and shown again on workspace 2 (the pointer over it), it stays on all of them.
            info = clock.info()
            session.glide_pointer(info["x"] + 44, info["y"] + 44)
            wait_for(lambda: not clock.visible(), f"{wm}: the clock to hide under the pointer")
            session.glide_pointer(700, 600)
            wait_for(clock.visible, f"{wm}: the clock back on the second workspace")
            session.xdotool("set_desktop", 0)
            wait_for(lambda: current_desktop(session) == 0, f"{wm}: the first workspace again")
            wait_for(clock.visible, f"{wm}: the clock shown on the first workspace again")
        finally:
            session.close()


if __name__ == "__main__":
    main([("on_every_workspace", on_every_workspace)])
