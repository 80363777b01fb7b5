#!/usr/bin/env python3
"""The clock on weston (nested on an Xvfb): no layer shell, so an X11 client of Xwayland. weston's
window manager frames the windows it manages with a square drop shadow, places them itself and
keeps none above another; the clock's window bypasses it (override-redirect), and weston shows it
as it is, where it stands on the X screen, above its ordinary windows (foot, here).

Usage: weston_test.py TARNWELL_BINARY [case ...]
"""

import nested
from nested import check, wait_for
import harness
import mutter_test
import xwayland_test as common

SIZE = mutter_test.SIZE


def below_foot(session):
    """A place on the desktop just below foot."""
    fx, fy, fw, fh = session.foot_rect
    return (fx + fw // 2 - SIZE // 2, fy + fh + 34)


def start(session, binary, at):
    """The clock started at `at`, found there on the X screen and on weston's output. weston draws
    a new bypassing window only from the next repaint of its output that something else causes:
    the pointer moves on, as a user's mouse does."""
    look = mutter_test.Look(session, at)
    clock = harness.Clock(session, binary, ini=f"[wx]\nwx={at[0]}\n[wy]\nwy={at[1]}\n")
    info = session.info(clock.window)
    check((info["x"], info["y"]) == at, f"the clock is not at its place {at}: {info}")
    px, py = session.at
    session.glide(px + 30, py + 10)
    wait_for(look.shown, "the face on the screen")
    return clock, look


def round_at_its_place(session, binary):
    at = below_foot(session)
    session.place_pointer(at[0] + 300, at[1] + 200)
    clock, look = start(session, binary, at)
    # Round, with no square shadow: the window's corners show the desktop.
    image = session.screenshot()
    corners = [(x, y) for x, y in common.CORNERS if image.at(at[0] + x, at[1] + y) != look.bare.at(at[0] + x, at[1] + y)]
    check(not corners, f"the window's corners show something (a square shadow?): {corners}")
    check(clock.proc.poll() is None, "the program ended")


def above_foot_clicked(session, binary):
    fx, fy, fw, fh = session.foot_rect
    at = (fx + fw // 2 - SIZE // 2, fy + fh // 2 - SIZE // 2)
    session.place_pointer(fx + fw - 40, fy + fh - 40)
    clock, look = start(session, binary, at)
    common.corners_show_below(session, at)  # round over foot
    # A click on foot activates and raises it: the clock stays above.
    session.button(True)
    session.button(False)
    session.glide(fx + fw - 60, fy + fh - 30)
    wait_for(lambda: session.info(clock.window)["viewable"], "the clock mapped")
    check(look.shown(), "foot, clicked, went over the clock")
    check(clock.proc.poll() is None, "the program ended")


def comes_back(session, binary):
    mutter_test.comes_back_onto_foot_and_the_desktop(session, binary, below_foot(session), start)


CASES = [
    ("round_at_its_place", round_at_its_place),
    ("above_foot_clicked", above_foot_clicked),
    ("comes_back", comes_back),
]


if __name__ == "__main__":
    nested.main("weston", CASES)
