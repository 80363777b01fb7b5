#!/usr/bin/env python3
"""The clock window under a window manager: placement from the settings file, the shape, the
window states that keep it above others and out of taskbars and pagers, hiding under the
pointer, Ctrl, the focus, and the face on the screen."""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (Clock, SCREEN_H, SCREEN_W, check, main, session_case, wait_for)  # noqa: E402

STATES = {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}


def ini_at(x, y):
    return f"[wx]\nwx={x}\n[wy]\nwy={y}\n"


def requested_location(session, win):
    """The place the program asked for in WM_NORMAL_HINTS (the window manager may keep a window on screen)."""
    out = session.run(["xprop", "-id", str(win), "WM_NORMAL_HINTS"])
    m = re.search(r"(?:user|program) \w+ location: (-?\d+), (-?\d+)", out)
    check(m, f"no location in WM_NORMAL_HINTS: {out}")
    return int(m.group(1)), int(m.group(2))


def face_region(session, x, y):
    """The 88 x 88 pixels of the screen at (x, y), as one bytes value."""
    img = session.screenshot()
    return b"".join(bytes(img.at(x + i, y + j)) for j in range(88) for i in range(88))


@session_case()
def placement_from_settings(session, binary):
    # No settings file: the defaults put the window at (50, 50).
    clock = Clock(session, binary)
    info = clock.info()
    check((info["x"], info["y"], info["w"], info["h"]) == (50, 50, 88, 88), f"default placement: {info}")
    clock.stop()
    # Stored places: wholly on the screen as they are; partly past the left and upper edges
    # or past the right and lower ones, the nearest place with the whole disc on the screen.
    # The settings file keeps what it held.
    for (x, y), place in [((640, 2), (640, 2)), ((SCREEN_W - 88, SCREEN_H - 88), (SCREEN_W - 88, SCREEN_H - 88)),
                          ((-40, -30), (0, 0)), ((SCREEN_W - 30, SCREEN_H - 20), (SCREEN_W - 88, SCREEN_H - 88)),
                          ((3000, -2500), (SCREEN_W - 88, 0))]:
        clock = Clock(session, binary, ini=ini_at(x, y))
        info = clock.info()
        check((info["x"], info["y"], info["w"], info["h"]) == place + (88, 88), f"placement for ({x}, {y}): {info}")
        check(requested_location(session, clock.window) == place, "the location asked for")
        check((clock.setting("wx", "wx"), clock.setting("wy", "wy")) == (str(x), str(y)), "the stored place kept")
        clock.stop()


@session_case()
def window_pixels_are_screen_pixels(session, binary):
    # A screen set to 144 dots per inch and a scale factor of 2 asked for in the environment: the
    # clock draws itself at 1.5 x 2 = 3 times, 264 x 264 screen pixels at three times the stored
    # place, and Qt scales nothing on top.
    subprocess.run(["xrdb", "-merge"], input="Xft.dpi: 144\n", env=session.env, text=True, check=True, timeout=10)
    session.move_pointer(900, 700)  # out of the larger zone
    clock = Clock(session, binary, ini=ini_at(120, 90), env={"QT_SCALE_FACTOR": "2"}, size=264)
    info = clock.info()
    check((info["x"], info["y"], info["w"], info["h"]) == (360, 270, 264, 264), f"placement at 3x: {info}")
    check(session.shape(clock.window)["bounding"] == (260, 260, 3, 3), "the shape at 3x")


@session_case()
def shape_is_the_ellipse(session, binary):
    clock = Clock(session, binary, ini=ini_at(200, 150))
    shape = session.shape(clock.window)
    # The ellipse inscribed in (1, 1)-(88, 88): columns and rows 1 to 86.
    check(shape["bounding"] == (86, 86, 1, 1), f"bounding shape extents {shape['bounding']}")
    check(shape["input"] == (86, 86, 1, 1), f"input shape extents {shape['input']}")


@session_case()
def states_kept_over_hide_and_show(session, binary):
    clock = Clock(session, binary, ini=ini_at(300, 300))
    states = session.net_wm_state(clock.window)
    check(STATES <= states, f"window states at start: {states}")
    check(clock.window not in client_list_with_taskbar(session), "the clock shows in the taskbar's list")
    for _ in range(3):
        session.move_pointer(344, 344)
        wait_for(lambda: not clock.visible(), "the clock to hide under the pointer")
        session.move_pointer(100, 100)
        wait_for(lambda: clock.visible(), "the clock to come back")
        wait_for(lambda: STATES <= session.net_wm_state(clock.window), "the window states after showing again")
        info = clock.info()
        check((info["x"], info["y"]) == (300, 300), f"place after showing again: {info}")


def client_list_with_taskbar(session):
    """The managed windows that a taskbar would list: those without SKIP_TASKBAR."""
    out = session.run(["xprop", "-root", "_NET_CLIENT_LIST"])
    listed = [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]
    return [w for w in listed if "_NET_WM_STATE_SKIP_TASKBAR" not in session.net_wm_state(w)]


@session_case()
def hide_zone_edges(session, binary):
    wx, wy = 400, 200
    clock = Clock(session, binary, ini=ini_at(wx, wy))
    # After startup the zone covers columns wx+1 .. wx+86 and rows wy+1 .. wy+86.
    for inside in [(wx + 1, wy + 1), (wx + 86, wy + 86), (wx + 1, wy + 86)]:
        session.move_pointer(*inside)
        wait_for(lambda: not clock.visible(), f"the clock to hide with the pointer at {inside}")
        # Columns wx and wx+87, rows wy and wy+87 are outside: the clock comes back there.
        for outside in [(wx, inside[1]), (wx + 87, inside[1]), (inside[0], wy), (inside[0], wy + 87)]:
            session.move_pointer(*inside)
            wait_for(lambda: not clock.visible(), f"the clock to hide with the pointer at {inside}")
            session.move_pointer(*outside)
            wait_for(lambda: clock.visible(), f"the clock to show with the pointer at {outside}")


@session_case()
def ctrl_keeps_it_visible(session, binary):
    wx, wy = 300, 300
    other = session.spawn(["xlogo", "-geometry", "200x200+600+400", "-name", "tarnwell-other"], "xlogo-other")
    other_win = wait_for(lambda: session.search(["--pid", str(other.pid), "--name", "^tarnwell-other$"]),
                         "the other window")[0]
    clock = Clock(session, binary, ini=ini_at(wx, wy) + "[seh]\nseh=-1\n")
    session.xdotool("windowactivate", "--sync", other_win)
    wait_for(lambda: session.focus_window() == other_win, "the other window to have the focus")
    # Another window has the focus; Ctrl is still seen by the clock.
    session.move_pointer(wx + 44, wy + 44)
    wait_for(lambda: not clock.visible(), "the clock to hide under the pointer")
    session.xdotool("keydown", "Control_L")
    try:
        wait_for(lambda: clock.visible(), "pressing Ctrl to show the clock under the pointer")
        # While Ctrl stays down, the clock stays under the pointer: watch it until the second
        # hand has moved on at least twice (ticks ran all that time).
        first = face_region(session, wx, wy)
        changes = 0
        previous = first

        def moved_twice():
            nonlocal changes, previous
            check(clock.visible(), "the clock hid under the pointer with Ctrl held")
            now = face_region(session, wx, wy)
            if now != previous:
                changes += 1
                previous = now
            return changes >= 2

        wait_for(moved_twice, "the second hand to move twice with Ctrl held", timeout=5)
        check(session.focus_window() == other_win, "the clock took the focus when it came back")
    finally:
        session.xdotool("keyup", "Control_L")
    wait_for(lambda: not clock.visible(), "releasing Ctrl to hide the clock under the pointer")
    session.move_pointer(50, 600)
    wait_for(lambda: clock.visible(), "the clock to come back when the pointer leaves")
    check(session.focus_window() == other_win, "the clock took the focus when it came back")
    check(session.active_window() == other_win, "the clock became the active window")


XTEST_MOVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xtest_move.py")


def mouse_to(session, x, y):
    """The pointer moved to (x, y) as a mouse moves it: XTEST motion, which makes raw motion."""
    session.run([sys.executable, XTEST_MOVE, str(x), str(y)])


@session_case()
def warps_and_motion_over_another_window(session, binary):
    # A warp makes no raw motion, and a hidden window hears no motion: the clock must still come
    # back when the pointer is warped out of the zone. Another window that takes the motion
    # over it (xev) lies under the clock and around it: no motion or crossing reaches the root.
    wx, wy = 300, 300
    other = session.spawn(["xev", "-geometry", "600x500+200+200", "-name", "tarnwell-other"], "xev-other")
    wait_for(lambda: session.search(["--pid", str(other.pid), "--name", "^tarnwell-other$"]), "the other window")
    clock = Clock(session, binary, ini=ini_at(wx, wy))
    session.move_pointer(650, 400)
    for i in range(2):
        mouse_to(session, wx + 40 + i, wy + 40)
        wait_for(lambda: not clock.visible(), "the clock to hide under the pointer moved in")
        session.move_pointer(640 + i, 420)  # a warp out, within the other window
        wait_for(lambda: clock.visible(), "the clock to come back with the pointer warped out")
        session.move_pointer(wx + 50, wy + 30 + i)  # a warp in
        wait_for(lambda: not clock.visible(), "the clock to hide under the pointer warped in")
        mouse_to(session, 660, 430 + i)
        wait_for(lambda: clock.visible(), "the clock to come back with the pointer moved out")
    # Ctrl with the pointer moved in: shown while held, hidden when released; a warp out from
    # there brings it back.
    mouse_to(session, wx + 44, wy + 44)
    wait_for(lambda: not clock.visible(), "the clock to hide under the pointer moved in")
    session.xdotool("keydown", "Control_L")
    try:
        wait_for(lambda: clock.visible(), "pressing Ctrl to show the clock under the pointer")
    finally:
        session.xdotool("keyup", "Control_L")
    wait_for(lambda: not clock.visible(), "releasing Ctrl to hide the clock under the pointer")
    session.move_pointer(700, 500)
    wait_for(lambda: clock.visible(), "the clock to come back with the pointer warped out")


@session_case()
def face_on_the_screen(session, binary):
    for background, rgb in [("white", (255, 255, 255)), ("black", (0, 0, 0))]:
        session.run(["xsetroot", "-solid", background])
        wx, wy = 200, 200
        clock = Clock(session, binary, ini=ini_at(wx, wy))
        session.move_pointer(700, 600)

        def drawn():
            img = session.screenshot()
            # The dial is dark and round: dark pixels on a ring about the centre (the two
            # hands may cover one point each), the background at the window's corners outside
            # the ellipse.
            ring = [(18, 0), (13, 13), (0, 18), (-13, 13), (-18, 0), (-13, -13), (0, -18), (13, -13)]
            dial = [img.at(wx + 43 + dx, wy + 43 + dy) for dx, dy in ring]
            corners = [img.at(wx + x, wy + y) for x, y in [(0, 0), (2, 2), (87, 0), (0, 87), (87, 87), (85, 85)]]
            dark = sum(max(p) < 90 for p in dial) >= len(ring) - 2
            return dark and all(p == rgb for p in corners) and img
        img = wait_for(drawn, f"the face on a {background} background")
        # The bezel reaches the ellipse's edge: columns 1 and 86, rows 1 and 86 at the middle
        # are painted, not the background.
        for x, y in [(1, 44), (86, 44), (44, 1), (44, 86)]:
            check(img.at(wx + x, wy + y) != rgb, f"pixel ({x}, {y}) of the window shows the background")
        clock.stop()


@session_case()
def face_after_expose(session, binary):
    # The second hand has moved on since the window was first painted; a window mapped over the
    # whole screen and gone again (xrefresh) exposes the clock, which shows its current face
    # again, not one from before.
    wx, wy = 200, 200
    clock = Clock(session, binary, ini=ini_at(wx, wy) + "[seh]\nseh=-1\n")
    session.move_pointer(700, 600)
    first = wait_for(lambda: clock.visible() and face_region(session, wx, wy), "the face")
    wait_for(lambda: face_region(session, wx, wy) != first, "the second hand to move on", timeout=5)

    def current_after_expose():
        # Within one second of the clock the face stays as it is: the face before the expose
        # is the one to come back.
        start = time.time()
        if start % 1 > 0.3:
            return False  # until early in a second
        second = int(start)
        before = face_region(session, wx, wy)
        session.run(["xrefresh"])
        while int(time.time()) == second:
            if face_region(session, wx, wy) == before:
                return True
        return False  # the second ended first: once more in the next

    wait_for(current_after_expose, "the current face after an expose", timeout=8, interval=0.01)

if __name__ == "__main__":
    main([
        ("placement_from_settings", placement_from_settings),
        ("window_pixels_are_screen_pixels", window_pixels_are_screen_pixels),
        ("shape_is_the_ellipse", shape_is_the_ellipse),
        ("states_kept_over_hide_and_show", states_kept_over_hide_and_show),
        ("hide_zone_edges", hide_zone_edges),
        ("ctrl_keeps_it_visible", ctrl_keeps_it_visible),
        ("warps_and_motion_over_another_window", warps_and_motion_over_another_window),
        ("face_on_the_screen", face_on_the_screen),
        ("face_after_expose", face_after_expose),
    ])
