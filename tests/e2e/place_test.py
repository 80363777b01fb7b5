#!/usr/bin/env python3
"""Where the clock stands and what it leaves alone: the window's real place is the hide zone's
base under window managers that place it themselves (awesome, i3), a place off the screen
comes back with the whole disc on it (openbox, icewm) and so does one on a part of the screen
that goes away at run time; a stored place stays as it is, and the window at it, through
presses, hides and restarts; a second start with the same settings file ends and one clock
stays; the user's window keeps its keys. The pointer moves by XTEST, as a mouse moves it,
except in the one case that warps."""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import SCREEN_H, SCREEN_W, Clock, Failure, check, main, session_case, steadily, wait_for  # noqa: E402


def ini_at(x, y):
    return f"[wx]\nwx={x}\n[wy]\nwy={y}\n"


def place(clock):
    info = clock.info()
    return info["x"], info["y"]


def work_area(session):
    """The window manager's work area (x, y, w, h), or the whole screen without one."""
    out = session.run(["xprop", "-root", "_NET_WORKAREA"], check_rc=False)
    m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", out)
    return tuple(int(v) for v in m.groups()) if m else (0, 0, SCREEN_W, SCREEN_H)


def wholly_inside(at, area):
    x, y = at
    ax, ay, aw, ah = area
    return ax <= x and x + 88 <= ax + aw and ay <= y and y + 88 <= ay + ah


def hides_where_it_is(session, clock, glide=True):
    """The zone lies on the window where it really is: the pointer on its centre hides it,
    and the clock comes back once the pointer has left."""
    x, y = place(clock)
    move = session.glide_pointer if glide else session.move_pointer
    move(x + 44, y + 44)
    wait_for(lambda: not clock.visible(), f"the clock to hide under the pointer at its real place ({x}, {y})")
    move(x - 120 if x > 300 else x + 200, y + 44)
    wait_for(clock.visible, "the clock back once the pointer has left")


def settles_at_the_stored_place(clock):
    """The window manager mapped the window at a place of its own choosing; the clock, asking
    for its place once more, stands at the stored (300, 300) a moment later."""
    wait_for(lambda: place(clock) == (300, 300), "the clock at its stored place (300, 300)")


def far_off_comes_back(session, binary):
    clock = Clock(session, binary, ini=ini_at(3000, 300))
    area = work_area(session)
    wait_for(lambda: wholly_inside(place(clock), area), f"the whole disc inside the work area {area}")
    check(place(clock)[0] == area[0] + area[2] - 88, f"at the right edge: {clock.info()}")
    hides_where_it_is(session, clock)
    check((clock.setting("wx", "wx"), clock.setting("wy", "wy")) == ("3000", "300"), "the stored place kept")


@session_case(tray=False)
def openbox_far_off_place_comes_back(session, binary):
    session.glide_pointer(100, 700)
    far_off_comes_back(session, binary)


@session_case(tray=False, wm="icewm")
def icewm_far_off_place_comes_back(session, binary):
    session.glide_pointer(100, 700)
    far_off_comes_back(session, binary)


@session_case(tray=False, wm="awesome")
def awesome_placement_is_the_zone(session, binary):
    # A window already stands where the clock asks to be: awesome's default placement puts the
    # clock elsewhere, the clock asks for its place once more, and the zone is where the window
    # really is, with nothing written.
    session.spawn(["xlogo", "-geometry", "120x120+300+300", "-name", "in-the-way"], "xlogo")
    wait_for(lambda: session.search(["--onlyvisible", "--name", "^in-the-way$"]), "the window in the way")
    session.glide_pointer(900, 700)
    clock = Clock(session, binary, ini=ini_at(300, 300))
    settles_at_the_stored_place(clock)
    hides_where_it_is(session, clock)
    check(clock.read_ini() == {("wx", "wx"): "300", ("wy", "wy"): "300"}, f"nothing written: {clock.read_ini()}")
    settles_at_the_stored_place(clock)  # shown anew: the window manager's placement is answered first
    ctrl_drag_follows_and_saves(session, clock, frame=1)


@session_case(tray=False, wm="i3")
def i3_floating_placement_is_the_zone(session, binary):
    session.glide_pointer(900, 700)
    clock = Clock(session, binary, ini=ini_at(300, 300))
    settles_at_the_stored_place(clock)
    hides_where_it_is(session, clock)
    check(clock.read_ini() == {("wx", "wx"): "300", ("wy", "wy"): "300"}, f"nothing written: {clock.read_ini()}")
    settles_at_the_stored_place(clock)  # shown anew: the window manager's placement is answered first
    ctrl_drag_follows_and_saves(session, clock)


def ctrl_drag_follows_and_saves(session, clock, frame=0):
    """Ctrl+drag by (+140, +30): the window follows the pointer, and the file gets where it really is,
    the place it was dropped at, where it shows again once the pointer has left.

    frame: how far the window may seem from the pointer's place while the drag goes on with Ctrl
    released and the clock hidden: awesome keeps a hidden window at its frame's corner."""
    x, y = place(clock)
    session.xdotool("keydown", "Control_L")
    try:
        session.glide_pointer(x + 44, y + 44)
        wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
        session.xdotool("mousedown", "1")
    finally:
        session.xdotool("keyup", "Control_L")
    for step in range(1, 8):
        session.glide_pointer(x + 44 + 20 * step, y + 44 + 30 * step // 7, steps=2)
    target = (x + 140, y + 30)

    seen = {}

    def near_target():
        at = seen["at"] = place(clock)
        seen["shown"] = clock.visible()
        return abs(at[0] - target[0]) <= frame and abs(at[1] - target[1]) <= frame

    try:
        wait_for(near_target, f"the window to follow the pointer to {target}, from {(x, y)}")
    except Failure as failure:
        raise Failure(f"{failure}; the window last at {seen['at']}, shown: {seen['shown']}") from None
    session.xdotool("mouseup", "1")
    session.glide_pointer(target[0] - 120 if target[0] > 300 else target[0] + 200, target[1] + 44)
    wait_for(lambda: clock.visible() and place(clock) == target, f"the window shown where it was dropped, {target}")
    wait_for(lambda: (clock.setting("wx", "wx"), clock.setting("wy", "wy")) == tuple(map(str, target)),
             f"the settings file to hold where the window really is, {target} (it holds {clock.read_ini()})")
    check(place(clock) == target, f"the window stays where it was dropped: {clock.info()}")


def press_on_face(session, clock, button):
    """Ctrl held, a press of `button` on the face's centre where the window is, the pointer still;
    the right button's menu is closed with Escape."""
    x, y = place(clock)
    session.xdotool("keydown", "Control_L")
    try:
        session.glide_pointer(x + 44, y + 44)
        wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
        session.xdotool("click", button)
        if button == 3:
            wait_for(clock.popup_menu, "the menu from the right press")
    finally:
        session.xdotool("keyup", "Control_L")
    if button == 3:
        session.xdotool("key", "Escape")
        wait_for(lambda: not clock.popup_menu(), "the menu to close")


def stored_place_holds(session, binary, wm):
    """Everything that saves the window's real place or shows it anew leaves a stored place as it
    is, and the window stands there each time: i3's frame and awesome's placement move a newly
    mapped window, and each press used to save the moved place."""
    stored = {("wx", "wx"): "300", ("wy", "wy"): "300"}
    if wm == "awesome":  # its placement moves a new window away from this one
        session.spawn(["xlogo", "-geometry", "120x120+300+300", "-name", "in-the-way"], "xlogo")
        wait_for(lambda: session.search(["--onlyvisible", "--name", "^in-the-way$"]), "the window in the way")
    session.glide_pointer(900, 700)
    clock = Clock(session, binary, ini=ini_at(300, 300))

    def restart(clock):
        clock.stop()
        return Clock(session, binary, folder=clock.folder)

    steps = [
        ("the start", lambda c: c),
        ("a right press on the face", lambda c: press_on_face(session, c, 3) or c),
        ("a Ctrl+drag of no distance", lambda c: press_on_face(session, c, 1) or c),
        ("a restart", restart),
        ("a right press after the restart", lambda c: press_on_face(session, c, 3) or c),
        ("a second restart", restart),
    ]
    for what, step in steps:
        clock = step(clock)
        # Where a window manager leaves a hidden window says nothing: the window is read when shown.
        session.glide_pointer(900, 700)
        wait_for(lambda: clock.visible() and place(clock) == (300, 300), f"the window at the stored place after {what}")
        hides_where_it_is(session, clock)  # a hide and a show: the window is mapped anew
        wait_for(lambda: place(clock) == (300, 300), f"the window at the stored place after {what} and a hide")
        check(clock.read_ini() == stored, f"the stored place after {what}: {clock.read_ini()}")


def stored_place_holds_under(wm):
    def case(session, binary):
        stored_place_holds(session, binary, wm)

    case.__name__ = f"{wm}_stored_place_holds"
    return session_case(tray=False, wm=wm)(case)


STORED_PLACE_CASES = [stored_place_holds_under(wm) for wm in ["i3", "openbox", "icewm", "awesome"]]


@session_case(tray=False)
def smaller_screen_at_run_time_brings_it_back(session, binary):
    session.glide_pointer(100, 100)
    clock = Clock(session, binary, ini=ini_at(900, 650))
    wait_for(lambda: place(clock) == (900, 650), "the clock at its place")
    # Xvfb's one output takes a smaller mode, and the screen shrinks with it (RandR).
    session.run(["xrandr", "--newmode", "800x600", "40", "800", "840", "968", "1056", "600", "601", "605", "628"])
    session.run(["xrandr", "--addmode", "screen", "800x600"])
    session.run(["xrandr", "--output", "screen", "--mode", "800x600", "--fb", "800x600"])
    wait_for(lambda: place(clock) == (800 - 88, 600 - 88), "the clock back on the smaller screen")
    check(clock.visible(), "the clock is shown")
    hides_where_it_is(session, clock, glide=False)  # the one case that warps the pointer
    check((clock.setting("wx", "wx"), clock.setting("wy", "wy")) == ("900", "650"), "the stored place kept")


@session_case()
def second_start_ends_and_shows_the_first(session, binary):
    session.glide_pointer(900, 700)
    first = Clock(session, binary, ini=ini_at(300, 300))
    icon = wait_for(first.tray_icon, "the first clock's tray icon")
    docked_before = docked_icons(session)
    check(icon in docked_before, f"the icon among the docked windows {docked_before}")
    # The hide toggle from the tray icon's left press.
    info = session.info(icon)
    session.glide_pointer(info["x"] + info["w"] // 2, info["y"] + info["h"] // 2)
    session.xdotool("click", "1")
    wait_for(lambda: not first.visible(), "the first clock hidden by the toggle")
    session.glide_pointer(900, 700)
    second = subprocess.run([first.exe], env=session.env, cwd=session.tmp, capture_output=True, timeout=10)
    check(second.returncode == 0, f"the second start ended with {second.returncode}: {second.stderr!r}")
    wait_for(first.visible, "the first clock shown again")
    check(first.tray_icon() == icon, "the first clock's tray icon stays")
    check(docked_icons(session) == docked_before, f"the docked windows: {docked_icons(session)}, {docked_before} before")


@session_case(tray=False)
def a_killed_clock_never_blocks_a_start(session, binary):
    session.glide_pointer(900, 700)
    first = Clock(session, binary, ini=ini_at(300, 300))
    first.proc.kill()  # no chance to clean up: its lock file and socket stay behind
    first.proc.wait()
    wait_for(lambda: not session.search(["--pid", str(first.proc.pid), "--name", "^tarnwell$"]),
             "the killed clock's window gone")
    again = Clock(session, binary, folder=first.folder)
    check(again.proc.poll() is None and again.visible(), "the next start runs")
    # And it is the one a later start finds.
    later = subprocess.run([first.exe], env=session.env, cwd=session.tmp, capture_output=True, timeout=10)
    check(later.returncode == 0, f"the later start ended with {later.returncode}")
    check(again.proc.poll() is None, "the running clock stays")


def docked_icons(session):
    """The viewable windows inside the tray host's windows (the icons, and the host's own)."""
    host = set(session.search(["--pid", str(session.tray.pid)]))
    root = session.root()
    icons = []
    for win in session.search(["--name", ""]):
        if win in host:
            continue
        try:
            if not session.info(win)["viewable"]:
                continue
            ancestor = session.parent(win)
            while ancestor not in (0, root) and ancestor not in host:
                ancestor = session.parent(ancestor)
            if ancestor in host:
                icons.append(win)
        except (subprocess.CalledProcessError, AttributeError):
            continue
    return icons


@session_case(tray=False)
def focused_window_keeps_its_keys(session, binary):
    # The user's window: xev, focused, records every key that reaches it.
    log = os.path.join(session.tmp, "xev.log")
    session.spawn(["sh", "-c", f"exec xev -geometry 300x200+600+400 -name user-window -event keyboard >{log}"],
                  "xev")
    # Focus can go only to a mapped window: xev names its window before mapping it.
    user = wait_for(lambda: session.search(["--onlyvisible", "--name", "^user-window$"]), "the user's window")[0]
    session.xdotool("windowfocus", "--sync", user)
    wait_for(lambda: session.focus_window() == user, "the focus in the user's window")

    def typed(text):
        session.xdotool("type", "--delay", "20", text)

    def keys_seen():
        with open(log) as f:
            return "".join(re.findall(r"KeyPress event.*\n.*\n.*keysym 0x[0-9a-f]+, ([a-z])\)", f.read()))

    session.glide_pointer(900, 700)
    typed("ab")
    clock = Clock(session, binary, ini=ini_at(300, 300))
    typed("cd")
    hides_where_it_is(session, clock)
    typed("ef")
    ctrl_drag_follows_and_saves(session, clock)
    session.glide_pointer(900, 700)
    typed("gh")
    wait_for(lambda: keys_seen() == "abcdefgh", "every key in the user's window")
    check(session.focus_window() == user, "the focus stayed in the user's window")


if __name__ == "__main__":
    main([(c.__name__, c) for c in [openbox_far_off_place_comes_back, icewm_far_off_place_comes_back,
                                     awesome_placement_is_the_zone, i3_floating_placement_is_the_zone,
                                     smaller_screen_at_run_time_brings_it_back,
                                     second_start_ends_and_shows_the_first, a_killed_clock_never_blocks_a_start,
                                     focused_window_keeps_its_keys] + STORED_PLACE_CASES])
