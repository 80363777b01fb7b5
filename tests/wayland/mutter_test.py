#!/usr/bin/env python3
"""The clock on GNOME's compositor (mutter, nested on an Xvfb): no layer shell there, so the clock
is an X11 client of Xwayland. mutter tells Xwayland when the pointer goes on to a Wayland window
or the desktop, and Xwayland tells the clock's window nothing of it: the clock must come back
within a second of the pointer leaving all the same, onto foot and onto the empty desktop, and
hide again under a pointer that moves over it.

Usage: mutter_test.py TARNWELL_BINARY [case ...]
"""

import re
import time

from nested import check, wait_for
import harness
import nested
import xwayland_test as common

SIZE = 88


class Look:
    """The face's points on the screen against the screen without the clock (taken first)."""

    def __init__(self, session, at):
        self.session, self.at = session, at
        self.bare = session.screenshot()

    def _points(self):
        # The cursor that mutter draws into its output covers a square down and right of it.
        return common.clear_of_cursor(self.session, common.DISC, self.at)

    def shown(self):
        image = self.session.screenshot()
        x, y = self.at
        return all(image.at(x + px, y + py) != self.bare.at(x + px, y + py) for px, py in self._points())

    def hidden(self):
        image = self.session.screenshot()
        x, y = self.at
        return all(image.at(x + px, y + py) == self.bare.at(x + px, y + py) for px, py in self._points())


def start(session, binary, at):
    look = Look(session, at)
    clock = harness.Clock(session, binary, ini=f"[wx]\nwx={at[0]}\n[wy]\nwy={at[1]}\n")
    info = session.info(clock.window)
    check((info["x"], info["y"]) == at, f"mutter did not put the clock at its place {at}: {info}")
    wait_for(look.shown, "the face on the screen")
    return clock, look


def comes_back_onto_foot_and_the_desktop(session, binary, at=None, starts=start):
    # The clock half over foot's left edge (or at `at`): passes leave it onto foot and onto the desktop.
    fx, fy, fw, fh = session.foot_rect
    at = at or (fx - SIZE // 4, fy + fh // 2 - SIZE // 2)
    clock, look = starts(session, binary, at)
    worst = common.pass_over(session, at, look.hidden, look.shown)
    print(f"back after the pointer left: at most {worst:.2f} s", flush=True)
    check(clock.proc.poll() is None, "the program ended")


def hides_again_under_a_moving_pointer(session, binary):
    # A pointer that rests on the hidden clock sees it come back (nothing tells the clock that
    # the pointer is still there); the next motion over it hides it again at once.
    fx, fy, fw, fh = session.foot_rect
    at = (fx + fw // 2 - SIZE // 2, fy + fh // 2 - SIZE // 2)
    _, look = start(session, binary, at)
    session.place_pointer(at[0] - 150, at[1] + 44)
    session.glide(at[0] + 30, at[1] + 44)
    wait_for(look.hidden, "the clock to hide under the pointer", timeout=2)
    rested = time.monotonic()
    wait_for(look.shown, "the clock back under the resting pointer", timeout=2)
    print(f"back under a resting pointer after {time.monotonic() - rested:.2f} s", flush=True)
    session.glide(at[0] + 50, at[1] + 40, step=2)
    wait_for(look.hidden, "the clock to hide again as the pointer moves over it", timeout=0.5)


def menu_closes_by_escape_and_a_click_elsewhere(session, binary):
    # The menu from a press of the right button on the (hidden) face closes by Escape, by a click
    # on foot and by a click on the empty desktop (which moves no focus, and of which Xwayland is
    # told nothing), choosing nothing; the keys go to foot again after each, as before the menu.
    fx, fy, fw, fh = session.foot_rect
    at = (fx + fw // 2 - SIZE // 2, fy + fh // 2 - SIZE // 2)
    clock, look = start(session, binary, at)
    session.place_pointer(fx + 20, fy + 20)
    session.button(True)
    session.button(False)
    session.key("a")
    wait_for(lambda: session.typed() == "a", "foot to have the keys")
    closes = [("Escape", lambda: session.key("Escape")),
              ("a click on foot", lambda: click(session, fx + fw - 20, fy + fh - 20)),
              ("a click on the empty desktop", lambda: click(session, 60, nested.SCREEN_H - 40)),
              ("a click at the top of the screen (GNOME Shell's top bar)", lambda: click(session, 300, 12)),
              ("Escape again", lambda: session.key("Escape"))]
    typed = "a"
    for name, close in closes:
        open_menu(session, clock, look, at, (at[0] + 44, at[1] + 44), f", to close by {name}")
        close()
        wait_for(lambda: not clock.popup_menu(), f"{name} to close the menu")
        # The compositor gives the keyboard back as it takes the clock's activation away.
        wait_for(lambda: active_window(session) != clock.window, f"the clock no longer active after {name}")
        session.key("b")
        typed += "b"
        wait_for(lambda: session.typed() == typed, f"the keys in foot again after {name} (it has {session.typed()!r})")
    check(clock.setting("seh", "seh") in (None, "0"), "closing the menu chose an item")


def menu_items_chosen_by_a_click(session, binary):
    # The menu stands above the clear window that takes the clicks outside it: an item is chosen
    # by a click on its left part, and the menu opens again after.
    fx, fy, fw, fh = session.foot_rect
    at = (fx + fw // 2 - SIZE // 2, fy + fh // 2 - SIZE // 2)
    clock, look = start(session, binary, at)
    on_face = (at[0] + 20, at[1] + 44)
    menu = open_menu(session, clock, look, at, on_face)
    common.shows_nothing_over(session, look.bare, [(60, nested.SCREEN_H - 40), (fx + fw - 20, fy + fh - 20)])
    click(session, menu["x"] + 12, menu["y"] + 10)  # "Second Hand"
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "a click on \"Second Hand\" to choose it")
    wait_for(lambda: not clock.popup_menu(), "the menu to close with the choice")
    menu = open_menu(session, clock, look, at, on_face)
    click(session, menu["x"] + 12, menu["y"] + 10)
    wait_for(lambda: clock.setting("seh", "seh") == "0", "a second click on \"Second Hand\" to choose it again")


def open_menu(session, clock, look, at, on_face, why=""):
    """The menu from a press of the right button at on_face on the clock at `at` (over foot),
    once the compositor shows it (a press that comes before goes to the window below); its
    window's geometry. As a user does, the pointer comes onto the clock once it is back on the
    screen: before, the clock under a pointer that has just left is still unmapped, and a press
    there goes to the window below. The press comes with the pointer's arrival, as a user's
    does: the clock hides on the pointer's motion over it, and a press after that is the
    window's below."""
    session.place_pointer(at[0] - 100, on_face[1])
    wait_for(look.shown, f"the clock back before the right press{why}")
    session.glide(*on_face, press="right")
    session.button(False, right=True)
    menu = session.info(wait_for(clock.popup_menu, f"the menu from a right press on the face{why}")[0])
    corner = (menu["x"] + menu["w"] - 6, menu["y"] + menu["h"] - 6)
    wait_for(lambda: session.screenshot().at(*corner) != nested.BELOW, "the menu on the screen")
    return menu


def active_window(session):
    """The X window that the compositor has active (_NET_ACTIVE_WINDOW; 0 where a Wayland
    window or none is)."""
    m = re.search(r"window id # (0x[0-9a-f]+)", session.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]))
    return int(m.group(1), 16) if m else 0


def click(session, x, y):
    session.glide(x, y)
    session.button(True)
    session.button(False)


CASES = [
    ("comes_back_onto_foot_and_the_desktop", comes_back_onto_foot_and_the_desktop),
    ("hides_again_under_a_moving_pointer", hides_again_under_a_moving_pointer),
    ("menu_closes_by_escape_and_a_click_elsewhere", menu_closes_by_escape_and_a_click_elsewhere),
    ("menu_items_chosen_by_a_click", menu_items_chosen_by_a_click),
]


if __name__ == "__main__":
    nested.main("mutter", CASES, logs=("compositor", "tarnwell", "foot"))
