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


def open_menu(session, clock, look, at):
    """The menu from a right press on the face, hidden under the pointer as a user sees it: the
    pointer moves on over the face until the clock has hidden (just after a menu closed, weston
    sends the pointer nowhere until it moves again)."""
    session.place_pointer(at[0] - 100, at[1] + 44)
    session.glide(at[0] + 44, at[1] + 44)
    steps = iter(range(10**6))

    def hidden():
        session.glide(at[0] + 44 + next(steps) % 2, at[1] + 44)
        return look.hidden()

    wait_for(hidden, "the clock to hide under the pointer")
    session.button(True, right=True)
    session.button(False, right=True)
    return session.info(wait_for(clock.popup_menu, "the menu from a right press on the face")[0])


def menu_closes_by_a_click_elsewhere(session, binary):
    # The menu from a press of the right button on the (hidden) face closes by a click on foot
    # and by one on the desktop, choosing nothing, and foot keeps the keys. (weston gives an X11
    # client the keys only through a window its window manager has: Escape goes to foot.)
    fx, fy, fw, fh = session.foot_rect
    at = below_foot(session)
    session.place_pointer(at[0] + 300, at[1] + 200)
    clock, look = start(session, binary, at)
    mutter_test.click(session, fx + 20, fy + 20)
    session.key("a")
    wait_for(lambda: session.typed() == "a", "foot to have the keys")
    typed = "a"
    for name, where in [("a click on foot", (fx + fw - 20, fy + fh - 20)),
                        ("a click on the desktop", (at[0] + 300, at[1] + 40))]:
        open_menu(session, clock, look, at)
        common.shows_nothing_over(session, look.bare, [where])
        mutter_test.click(session, *where)
        wait_for(lambda: not clock.popup_menu(), f"{name} to close the menu")
        session.key("b")
        typed += "b"
        wait_for(lambda: session.typed() == typed, f"the keys in foot still after {name} (it has {session.typed()!r})")
    check(clock.setting("seh", "seh") in (None, "0"), "closing the menu chose an item")
    session.glide(at[0] + 300, at[1] + 200)
    wait_for(look.shown, "the clock back after the menus")
    # The menu's items are still chosen by a click.
    menu = open_menu(session, clock, look, at)
    mutter_test.click(session, menu["x"] + 20, menu["y"] + 10)  # "Second Hand"
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "the second hand on (seh=-1) in the settings")
    wait_for(lambda: not clock.popup_menu(), "the menu to close with the choice")


CASES = [
    ("round_at_its_place", round_at_its_place),
    ("above_foot_clicked", above_foot_clicked),
    ("comes_back", comes_back),
    ("menu_closes_by_a_click_elsewhere", menu_closes_by_a_click_elsewhere),
]


if __name__ == "__main__":
    nested.main("weston", CASES)
