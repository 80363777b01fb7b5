#!/usr/bin/env python3
"""The clock on KDE's compositor (kwin_wayland, nested on an Xvfb): a layer surface, as on sway.
The nested compositor feeds the pointer's absolute positions, as tablets, touch screens and
virtual machines do, with no relative motion: the drag of the face must follow them all the same,
and save the new place.

Usage: kwin_test.py TARNWELL_BINARY [case ...]
"""

import nested
from nested import check, wait_for
import layershell_test as layer

PLACE = layer.PLACE


def drag_with_absolute_pointer(session, binary):
    look = layer.Look(session)
    clock = layer.start_clock(session, binary)
    wait_for(lambda: look.shown(PLACE), f"the face at its place {PLACE}")
    grab = (PLACE[0] + 30, PLACE[1] + 40)
    moved = (130, -90)
    target = (PLACE[0] + moved[0], PLACE[1] + moved[1])
    session.place_pointer(PLACE[0] - 100, grab[1])
    session.glide(*grab)
    session.button(True)
    session.glide(grab[0] + moved[0], grab[1] + moved[1])
    session.button(False)
    wait_for(lambda: layer.place_in_settings(clock) == (str(target[0]), str(target[1])),
             f"the new place {target} in the settings")
    session.place_pointer(900, 700)
    wait_for(lambda: look.shown(target), f"the face at its new place {target}")
    check(not look.shown(PLACE), "the face is still at its old place too")


def menu_closes_by_escape_and_a_click_elsewhere(session, binary):
    look = layer.Look(session)
    clock = layer.start_clock(session, binary)
    wait_for(lambda: look.shown(PLACE), f"the face at its place {PLACE}")
    for name, close in [("Escape", lambda: session.key("Escape")),
                        ("a click on the desktop", lambda: (session.glide(800, 600), session.button(True),
                                                            session.button(False)))]:
        layer.open_menu(session, clock)
        close()
        wait_for(lambda: not clock.popup_menu(), f"{name} to close the menu")
    check(clock.setting("seh", "seh") in (None, "0"), "closing the menu chose an item")


def menu_beside_the_clock(session, binary):
    # The overlay layer stays above the menu (an X11 window): it opens beside the clock, not
    # under it, and its first item is chosen by a click on its left part.
    look = layer.Look(session)
    clock = layer.start_clock(session, binary)
    wait_for(lambda: look.shown(PLACE), f"the face at its place {PLACE}")
    info = session.info(layer.open_menu(session, clock))
    check(info["x"] >= PLACE[0] + 88 or info["x"] + info["w"] <= PLACE[0] or info["y"] >= PLACE[1] + 88,
          f"the menu {info} opened under the clock at {PLACE}")
    session.glide(info["x"] + 8, info["y"] + 10)  # "Second Hand", at its left end
    session.button(True)
    session.button(False)
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "the second hand on (seh=-1) in the settings")
    wait_for(lambda: not clock.popup_menu(), "the menu to close")


CASES = [("drag_with_absolute_pointer", drag_with_absolute_pointer),
         ("menu_closes_by_escape_and_a_click_elsewhere", menu_closes_by_escape_and_a_click_elsewhere),
         ("menu_beside_the_clock", menu_beside_the_clock)]


if __name__ == "__main__":
    # foot does not get past its start under the nested kwin here: the desktop is below.
    nested.main("kwin", CASES, foot=False)
