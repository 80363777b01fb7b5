#!/usr/bin/env python3
"""The clock on a Wayland session, as an X11 client of Xwayland (the program's default there).

Xwayland knows the pointer only over X11 windows. These tests pass the pointer over the clock from
a native Wayland window and back, and check that the clock hides while the pointer is over it,
comes back within a second of the pointer leaving, and is round: its corners show the window
below. sway places X11 windows itself (a floating window goes to the middle of the output), so
the settings put the clock where sway puts it: the hide zone is where the window is.

Usage: xwayland_test.py TARNWELL_BINARY [case ...]; the virtual pointer client's path in
TARNWELL_VPOINTER. sway offers the layer shell, so these clocks are asked for Xwayland
(TARNWELL_SESSION=xwayland); layershell_test.py tests the clock that sway gets by default.
"""

import os
import re
import time

from wlsession import BELOW, SCREEN_H, SCREEN_W, Clock, WaylandSession, check, wait_for

import harness  # noqa: E402 - wlsession puts the end-to-end tests' folder on the path

SIZE = 88
# Where sway puts a floating 88 x 88 window on the 1024 x 768 output.
LEFT, TOP = (SCREEN_W - SIZE) // 2, (SCREEN_H - SIZE) // 2
CENTRE = (LEFT + SIZE // 2, TOP + SIZE // 2)
INI = f"[wx]\nwx={LEFT}\n[wy]\nwy={TOP}\n"

# Points of the disc (window coordinates): the centre cap, the bezel at the four ends, the dial.
DISC = [(43, 43), (43, 3), (3, 43), (83, 43), (43, 83), (25, 25), (62, 62), (62, 25), (25, 62), (18, 18)]
# Points of the window outside the disc: its corners.
CORNERS = [(0, 0), (2, 2), (87, 0), (85, 2), (0, 87), (2, 85), (87, 87), (85, 85)]


def colours(image, points, at=(LEFT, TOP)):
    return [image.at(at[0] + x, at[1] + y) for x, y in points]


def clear_of_cursor(session, points, at=(LEFT, TOP)):
    """The points that the cursor does not cover: the compositor draws it into the screenshot,
    down and right of the pointer."""
    px, py = session.at
    return [(x, y) for x, y in points
            if not (px - 2 <= at[0] + x <= px + 32 and py - 2 <= at[1] + y <= py + 32)]


def face_shown(session, at=(LEFT, TOP)):
    """True when every point of the disc shows the face rather than the window below."""
    return all(c != BELOW for c in colours(session.screenshot(), clear_of_cursor(session, DISC, at), at))


def face_hidden(session, at=(LEFT, TOP)):
    """True when every point of the disc shows the window below."""
    return all(c == BELOW for c in colours(session.screenshot(), clear_of_cursor(session, DISC, at), at))


def corners_show_below(session, at=(LEFT, TOP)):
    corners = colours(session.screenshot(), clear_of_cursor(session, CORNERS, at), at)
    check(len(corners) == len(CORNERS) and all(c == BELOW for c in corners),
          f"the corners do not show the window below: {corners}")


def shows_nothing_over(session, bare, points):
    """The screen at `points` as in `bare`, taken before the clock: the clear window that takes the
    clicks outside an open menu shows nothing."""
    image = session.screenshot()
    changed = [(x, y, bare.at(x, y), image.at(x, y)) for x, y in points if image.at(x, y) != bare.at(x, y)]
    check(not changed, f"something shows over the screen while the menu is open (x, y, before, now): {changed}")


def start_clock(session, binary, env=None, ini=INI, viewable=True):
    # sway offers the layer shell: through Xwayland only when asked.
    clock = Clock(session, binary, ini=ini, env=dict({"TARNWELL_SESSION": "xwayland"}, **(env or {})),
                  viewable=viewable)
    info = session.info(clock.window)
    check((info["x"], info["y"], info["w"], info["h"]) == (LEFT, TOP, SIZE, SIZE),
          f"the clock is not where sway puts a floating window: {info}")
    return clock


def starts_round_above_foot(session, binary):
    clock = start_clock(session, binary)
    check(session.info(clock.window)["depth"] == 32, "the clock's window has no alpha channel")
    wait_for(lambda: face_shown(session), "the face on the screen")
    corners_show_below(session)
    check(session.focused_app() == "foot", f"the clock took the focus from foot: {session.focused_app()}")


def passes(left, top):
    """The passes of the pointer over a clock at (left, top): where it comes from (on foot), the
    points it moves through (inside the window), and where it leaves to: the first point outside
    the window, where the wait for the clock begins, and on from there."""
    cx, cy = left + SIZE // 2, top + SIZE // 2
    return [
        ("left to right", (cx - 212, cy), [(cx, cy)], (left + SIZE + 8, cy), (cx + 188, cy)),
        ("top to bottom", (cx, cy - 150), [(cx, cy)], (cx, top + SIZE + 8), (cx, cy + 150)),
        ("back the way it came", (cx - 212, cy), [(cx, cy)], (left - 8, cy), (cx - 212, cy)),
        ("wandering inside, out at the top", (cx, cy + 150), [(cx, cy), (left + 20, top + 60), (left + 70, top + 30)],
         (left + 70, top - 8), (left + 70, top - 150)),
        ("out through a corner of the window", (left - 150, top - 120), [(cx, cy), (left + 20, top + 20)],
         (left - 6, top - 6), (left - 80, top - 60)),
        ("just inside the edge and back", (cx, top - 40), [(cx, top + 4)], (cx, top - 8), (cx, top - 40)),
    ]


def pass_over(session, at, hidden=None, shown=None):
    """Every pass: the clock hides under the pointer and is back within a second of its leaving;
    returns the longest wait. hidden, shown: whether the face is hidden, shown (by default, the
    disc's points against the window below)."""
    hidden = hidden or (lambda: face_hidden(session, at))
    shown = shown or (lambda: face_shown(session, at))
    worst = 0.0
    for name, start, inside, edge, away in passes(*at):
        session.place_pointer(*start)
        for point in inside:
            session.glide(*point)
        wait_for(hidden, f"{name}: the clock to hide under the pointer", timeout=2)
        session.glide(*edge)
        left = time.monotonic()
        wait_for(shown, f"{name}: the clock back after the pointer left", timeout=1.5)
        took = time.monotonic() - left
        worst = max(worst, took)
        check(took < 1, f"{name}: the clock came back only after {took:.2f} s")
        session.glide(*away)
        check(shown(), f"{name}: the clock hid again with the pointer away")
    return worst


def hides_and_comes_back(session, binary):
    start_clock(session, binary)
    wait_for(lambda: face_shown(session), "the face on the screen")
    pass_over(session, (LEFT, TOP))


def ctrl_keeps_it_shown(session, binary):
    # sway gives the keyboard to the window under the pointer (focus follows the mouse): over the
    # clock, Xwayland has the keys and reports Ctrl in its pointer events and queries.
    start_clock(session, binary)
    wait_for(lambda: face_shown(session), "the face on the screen")
    session.place_pointer(300, CENTRE[1])
    ctrl = session.hold_ctrl()
    try:
        for point in [(LEFT + 10, CENTRE[1]), CENTRE, (LEFT + 60, TOP + 30)]:
            session.glide(*point)
            check(face_shown(session), f"the clock hid at {point} with Ctrl held")
    finally:
        session.release_ctrl(ctrl)
    session.glide(LEFT + 61, TOP + 31)  # the next tick comes with the pointer's motion
    wait_for(lambda: face_hidden(session), "the clock to hide once Ctrl is up", timeout=2)


def override_keeps_the_x11_window(session, binary):
    # TARNWELL_SESSION=x11: the window of an X11 desktop, shaped, without an alpha channel. Its
    # hide zone is where sway put it, the middle of the screen, where Xwayland has the pointer it
    # has not seen yet: that clock may hide at its first tick, for good (what the Xwayland path
    # mends), so its window is looked at mapped or not.
    clock = start_clock(session, binary, env={"TARNWELL_SESSION": "x11"}, viewable=False)
    check(session.info(clock.window)["depth"] == 24, "TARNWELL_SESSION=x11 still gave the alpha window")
    out = session.run(["xwininfo", "-shape", "-id", str(clock.window)])
    check(re.search(r"Window shape extents:\s+86x86\+1\+1", out), f"TARNWELL_SESSION=x11 gave no shaped window:\n{out}")


CASES = [
    ("starts_round_above_foot", starts_round_above_foot),
    ("hides_and_comes_back", hides_and_comes_back),
    ("ctrl_keeps_it_shown", ctrl_keeps_it_shown),
    ("override_keeps_the_x11_window", override_keeps_the_x11_window),
]


def in_session(case, vpointer, outputs=1):
    """The case as harness.main runs it: in a session of its own, with the logs shown on a failure."""
    def run(binary):
        session = WaylandSession(vpointer, outputs)
        try:
            case(session, binary)
        except Exception:
            for log in ("sway", "tarnwell", "foot", "vpointer"):
                print(f"--- {log}.log (last lines)\n" + "\n".join(session.log(log).splitlines()[-15:]))
            raise
        finally:
            session.close()
    return run


def main(cases=None, outputs=None):
    """outputs: the number of outputs a case's session has, by name (1 when not named)."""
    vpointer = os.environ.get("TARNWELL_VPOINTER")
    check(vpointer and os.access(vpointer, os.X_OK), "TARNWELL_VPOINTER names no virtual pointer client")
    harness.main([(name, in_session(case, vpointer, (outputs or {}).get(name, 1))) for name, case in cases or CASES])


if __name__ == "__main__":
    main()
