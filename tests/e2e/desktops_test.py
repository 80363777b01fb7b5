#!/usr/bin/env python3
"""The clock under the X11 window managers that users still run, with their own default
configurations: on every workspace (openbox, icewm, fvwm3, MATE's marco, xfwm4, mutter and
Cinnamon's) (the window manager switches with the pager's request, as
`xdotool set_desktop` sends it); under fvwm3, which reads neither the request for no decoration
nor the one to stay above, round with no title bar, at its place and above a window raised over
it, and so its alarm box; a start under a pointer resting on the place; a drag with Ctrl let go,
under each window manager."""

import os
import re
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, CommandFailed, Failure, Session, check, main, session_case, wait_for  # noqa: E402
import place_test  # noqa: E402
from place_test import place  # noqa: E402

EVERY_DESKTOP = 0xFFFFFFFF


def current_desktop(session):
    m = re.search(r"= (\d+)", session.run(["xprop", "-root", "_NET_CURRENT_DESKTOP"]))
    return int(m.group(1)) if m else None


def window_desktop(session, win):
    m = re.search(r"= (\d+)", session.run(["xprop", "-id", str(win), "_NET_WM_DESKTOP"]))
    return int(m.group(1)) if m else None


def wm_state(session, win):
    """The window's ICCCM state as the window manager set it ("Normal", "Iconic"), None without one."""
    m = re.search(r"window state: (\w+)", session.run(["xprop", "-id", str(win), "WM_STATE"]))
    return m.group(1) if m else None


def face_painted(session, clock):
    """Whether the screen shows the face at the clock's place: most of its square differs from the
    desktop just left of it (a compositing window manager keeps a window of another workspace
    mapped and paints the desktop there)."""
    info = clock.info()
    img = session.screenshot()
    desktop = img.at(info["x"] - 4, info["y"] + 44)
    differ = sum(img.at(info["x"] + i, info["y"] + j) != desktop for j in range(88) for i in range(88))
    return differ > 88 * 88 // 2


def shown_here(session, clock):
    """The clock shown on the current workspace: mapped, not iconic (mutter and muffin keep a window
    of another workspace mapped and iconic), and painted."""
    return clock.visible() and wm_state(session, clock.window) != "Iconic" and face_painted(session, clock)


def on_every_workspace(binary):
    for wm in ("openbox", "icewm", "fvwm3", "marco", "xfwm4", "mutter", "cinnamon"):
        session = Session(tray=False, wm=wm)
        try:
            clock = Clock(session, binary, ini="[wx]\nwx=300\n[wy]\nwy=200\n")
            wait_for(lambda: window_desktop(session, clock.window) == EVERY_DESKTOP,
                     f"{wm}: the clock on every desktop (_NET_WM_DESKTOP)")
            session.xdotool("set_desktop", 1)
            wait_for(lambda: current_desktop(session) == 1, f"{wm}: the second workspace")
            wait_for(lambda: shown_here(session, clock), f"{wm}: the clock shown on the second workspace")
            check(window_desktop(session, clock.window) == EVERY_DESKTOP, f"{wm}: the clock left on one desktop")
            # Hidden and shown again on workspace 2 (the pointer over it), it stays on all of them.
            info = clock.info()
            session.glide_pointer(info["x"] + 44, info["y"] + 44)
            wait_for(lambda: not clock.visible(), f"{wm}: the clock to hide under the pointer")
            session.glide_pointer(700, 600)
            wait_for(lambda: shown_here(session, clock), f"{wm}: the clock back on the second workspace")
            session.xdotool("set_desktop", 0)
            wait_for(lambda: current_desktop(session) == 0, f"{wm}: the first workspace again")
            wait_for(lambda: shown_here(session, clock), f"{wm}: the clock shown on the first workspace again")
        finally:
            session.close()


def region(session, x, y, w=88, h=88):
    img = session.screenshot()
    return b"".join(bytes(img.at(x + i, y + j)) for j in range(h) for i in range(w))


def stacking(session):
    out = session.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def raised_xlogo(session, geometry):
    """An xlogo mapped and raised over the given place; its window."""
    proc = session.spawn(["xlogo", "-geometry", geometry, "-name", "cover"], "cover")
    win = wait_for(lambda: session.search(["--name", "^cover$"]), "the covering window")[0]
    wait_for(lambda: win in stacking(session), "the window manager to take the covering window")
    session.xdotool("windowraise", win)
    return proc, win


@session_case(tray=False, wm="fvwm3")
def fvwm3_untitled_and_above(session, binary):
    session.move_pointer(700, 600)
    clock = Clock(session, binary, ini="[wx]\nwx=300\n[wy]\nwy=200\n")
    root = session.root()
    # No frame with a title bar: the window stands on the root at its place.
    wait_for(lambda: session.parent(clock.window) == root and clock.info()["viewable"],
             "the clock out of fvwm3's frame")
    wait_for(lambda: (clock.info()["x"], clock.info()["y"]) == (300, 200), "the clock at its place")
    face = region(session, 324, 224, 40, 40)  # inside the disc
    check(session.shape(clock.window)["bounding"] == (86, 86, 1, 1), "the clock is not round")
    _, cover = raised_xlogo(session, "200x200+250+150")
    wait_for(lambda: region(session, 324, 224, 40, 40) == face, "the clock above the window raised over it")
    check(clock.visible(), "the clock hid")


@session_case(tray=False, wm="fvwm3")
def fvwm3_alarm_box_above(session, binary):
    wait_for(lambda: time.localtime().tm_sec < 50, "a minute with ten seconds to go", timeout=15)
    now = time.localtime()
    session.move_pointer(700, 600)
    clock = Clock(session, binary, ini=f"[wx]\nwx=40\n[wy]\nwy=600\n[timer]\ncc1=1\nct1={now.tm_hour}\n"
                                       f"cm1={now.tm_min}\n")
    box = wait_for(lambda: clock.window_titled("quenby dravo Timer"), "the alarm box")[0]
    wait_for(lambda: box in stacking(session), "fvwm3 to take the box")
    info = session.info(box)
    _, cover = raised_xlogo(session, f"{info['w'] + 40}x{info['h'] + 40}+{info['x'] - 20}+{info['y'] - 20}")
    wait_for(lambda: stacking(session).index(box) > stacking(session).index(cover),
             "the alarm box above the window raised over it")
    icon = session.run(["xprop", "-id", str(box), "_NET_WM_ICON"], check_rc=False)
    check("_NET_WM_ICON(CARDINAL)" in icon, f"the box carries no icon (a window manager shows a generic one): {icon[:80]}")


def start_with_the_pointer_on_the_place(wm):
    """The pointer resting on the clock's stored place as it starts: the window manager's first
    placement is corrected all the same, the clock shows at its place once the pointer leaves,
    and a drag then saves where the window stands."""
    def case(session, binary):
        session.glide_pointer(344, 244)
        clock = Clock(session, binary, ini="[wx]\nwx=300\n[wy]\nwy=200\n", viewable=False)
        wait_for(lambda: clock.proc.poll() is None and clock.setting("wx", "wx") == "300", "the clock running")
        session.glide_pointer(900, 700)
        wait_for(lambda: clock.visible() and place(clock) == (300, 200), f"{wm}: the clock shown at its place")
        place_test.ctrl_drag_follows_and_saves(session, clock)

    case.__name__ = f"{wm}_start_with_the_pointer_on_the_place"
    return session_case(tray=False, wm=wm)(case)


def session_log(session, name):
    path = os.path.join(session.tmp, name + ".log")
    return open(path, errors="replace").read()[-2000:] if os.path.exists(path) else ""


def drag_with_ctrl_let_go(binary):
    """Ctrl held for the press only, the drag goes on without it, under each window manager: the
    clock never blinks (hidden and shown again as its hide zone lagged behind the moving window),
    and the file gets where the window stands once dropped, to the pixel."""
    for wm in ("openbox", "i3", "awesome", "icewm", "fvwm3"):
        session = Session(tray=False, wm=wm)
        try:
            session.glide_pointer(900, 700)
            clock = Clock(session, binary, ini="[wx]\nwx=300\n[wy]\nwy=300\n")
            wait_for(lambda: clock.visible() and place(clock) == (300, 300), f"{wm}: the clock at its place")
            session.xdotool("keydown", "Control_L")
            try:
                session.glide_pointer(344, 344)
                wait_for(clock.visible, f"{wm}: the clock under the pointer with Ctrl held")
                session.xdotool("mousedown", "1")
            finally:
                session.xdotool("keyup", "Control_L")
            shown = []
            try:
                for step in range(1, 41):
                    session.glide_pointer(344 + 5 * step, 344 + step, steps=1)
                    shown.append(clock.visible())
            except CommandFailed as failure:
                # Seen once on two loaded cores (xwininfo on the clock's window ended with 1): say
                # what became of the window and the program.
                raise Failure(f"{wm}: {failure} at step {len(shown) + 1} of the drag; the program's windows now: "
                              f"{clock.windows()} (running: {clock.proc.poll() is None}); its log: {clock.log()}; "
                              f"{wm}'s log: {session_log(session, wm)}") from None
            # The window follows the pointer to its end before the button goes up, as a user
            # sees it come along.
            wait_for(lambda: place(clock) == (500, 340), f"{wm}: the window to follow the pointer to (500, 340)")
            session.xdotool("mouseup", "1")
            # It may hide as the drag begins (the tick comes a moment after Ctrl is up) and show
            # again under the moving pointer; once back, it never hides again.
            pattern = "".join("s" if v else "h" for v in shown)
            check(re.fullmatch("s*h*s*", pattern), f"{wm}: the clock blinked during the drag: {pattern}")
            session.glide_pointer(900, 700)
            seen = {}

            def dropped():
                seen["shown"], seen["at"] = clock.visible(), place(clock)
                return seen["shown"] and seen["at"] == (500, 340)

            try:
                wait_for(dropped, f"{wm}: the clock where it was dropped")
            except Failure as failure:
                raise Failure(f"{failure}: shown {seen['shown']} at {seen['at']}, shown during the drag: {shown}, "
                              f"the file: {clock.read_ini()}") from None
            wait_for(lambda: (clock.setting("wx", "wx"), clock.setting("wy", "wy")) == ("500", "340"),
                     f"{wm}: the settings file to hold where the window stands (it holds {clock.read_ini()})")
        finally:
            session.close()


if __name__ == "__main__":
    main([("on_every_workspace", on_every_workspace), ("fvwm3_untitled_and_above", fvwm3_untitled_and_above),
          ("fvwm3_alarm_box_above", fvwm3_alarm_box_above)] +
         [(c.__name__, c) for c in (start_with_the_pointer_on_the_place(wm) for wm in ("fvwm3", "i3"))] +
         [("drag_with_ctrl_let_go", drag_with_ctrl_let_go)])
