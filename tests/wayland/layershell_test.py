#!/usr/bin/env python3
"""The clock on a Wayland session whose compositor offers the layer shell (sway): a layer surface
on the overlay layer at its stored place, round, above foot, hiding under the pointer and back
when it leaves, moved by Ctrl+drag, which saves the new place, and opening its menu on a right
press, which Escape and a click elsewhere close.

Usage: layershell_test.py TARNWELL_BINARY [case ...]; the virtual pointer client's path in
TARNWELL_VPOINTER.
"""

import os
import shutil

from wlsession import SCREEN_H, SCREEN_W, Clock, check, wait_for
import xwayland_test as common

PLACE = (300, 200)
INI = f"[wx]\nwx={PLACE[0]}\n[wy]\nwy={PLACE[1]}\n"


def start_clock(session, binary, ini=INI):
    """The clock, as the session has it by default; no X11 window of its own shows. ini None:
    the folder and settings file of the clock started before."""
    clock = Clock.__new__(Clock)  # no X11 window to wait for: harness.Clock's start without it
    clock.session = session
    clock.folder = os.path.join(session.tmp, "app")
    clock.exe = os.path.join(clock.folder, "tarnwell")
    clock.ini_path = os.path.join(clock.folder, "tarnwell.ini")
    if ini is not None:
        os.makedirs(clock.folder)
        shutil.copy2(binary, clock.exe)
        with open(clock.ini_path, "w", newline="") as f:
            f.write(ini.replace("\n", "\r\n"))
    clock.proc = session.spawn([clock.exe], "tarnwell", cwd=session.tmp)
    return clock


def x11_clock_windows(session, clock):
    found = []
    for win in session.search(["--pid", str(clock.proc.pid)]):
        try:
            info = session.info(win)
        except Exception:  # noqa: BLE001 - a window gone meanwhile
            continue
        if info["viewable"] and (info["w"], info["h"]) == (88, 88):
            found.append(win)
    return found


def at_its_place_round_above_foot(session, binary):
    clock = start_clock(session, binary)
    wait_for(lambda: common.face_shown(session, PLACE), f"the face at its place {PLACE}")
    common.corners_show_below(session, PLACE)
    check(clock.proc.poll() is None, "the program ended")
    check(not x11_clock_windows(session, clock), "the clock also mapped an X11 window")
    check(session.focused_app() == "foot", f"the clock took the focus from foot: {session.focused_app()}")


def hides_and_comes_back(session, binary):
    start_clock(session, binary)
    wait_for(lambda: common.face_shown(session, PLACE), f"the face at its place {PLACE}")
    common.pass_over(session, PLACE)


def ctrl_drag_moves_and_saves(session, binary):
    # As a user does it: Ctrl held, the face dragged. The layer surface never has the keyboard, so
    # the clock hides as the pointer comes; the press reaches the hidden face all the same.
    clock = start_clock(session, binary)
    wait_for(lambda: common.face_shown(session, PLACE), f"the face at its place {PLACE}")
    grab = (PLACE[0] + 30, PLACE[1] + 40)  # on the face
    moved = (130, -90)
    session.place_pointer(PLACE[0] - 100, grab[1])
    ctrl = session.hold_ctrl()
    try:
        session.glide(*grab)
        session.button(True)
        session.glide(grab[0] + moved[0], grab[1] + moved[1])
        session.button(False)
    finally:
        session.release_ctrl(ctrl)
    target = (PLACE[0] + moved[0], PLACE[1] + moved[1])
    wait_for(lambda: (clock.setting("wx", "wx"), clock.setting("wy", "wy")) == (str(target[0]), str(target[1])),
             f"the new place {target} in the settings")
    session.place_pointer(SCREEN_W - 40, SCREEN_H - 40)  # away from both places
    wait_for(lambda: common.face_shown(session, target), f"the face at its new place {target}")
    check(common.face_hidden(session, PLACE), "the face is still at its old place too")


def right_press_opens_the_menu(session, binary):
    # The right button on the face (hidden under the pointer, as there is no Ctrl to hold) opens
    # the menu; a left click on its first item turns the second hand on.
    clock = start_clock(session, binary)
    wait_for(lambda: common.face_shown(session, PLACE), f"the face at its place {PLACE}")
    info = session.info(open_menu(session, clock, on_face_x=44))
    session.place_pointer(info["x"] + info["w"] // 2, info["y"] + 10)  # the first item, "Second Hand"
    session.glide(info["x"] + info["w"] // 2 + 4, info["y"] + 10)
    session.button(True)
    session.button(False)
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "the second hand on (seh=-1) in the settings")
    wait_for(lambda: not clock.popup_menu(), "the menu to close")


def menu_beside_the_clock(session, binary):
    # The overlay layer stays above the menu (an X11 window): the menu opens beside the clock,
    # not under it, and its first item is chosen by a click on its left part.
    clock = start_clock(session, binary)
    wait_for(lambda: common.face_shown(session, PLACE), f"the face at its place {PLACE}")
    info = session.info(open_menu(session, clock))
    check(info["x"] >= PLACE[0] + 88 or info["x"] + info["w"] <= PLACE[0] or info["y"] >= PLACE[1] + 88,
          f"the menu {info} opened under the clock at {PLACE}")
    item = (info["x"] + 8, info["y"] + 10)  # "Second Hand", at its left end
    session.glide(*item)
    session.button(True)
    session.button(False)
    wait_for(lambda: clock.setting("seh", "seh") == "-1", "the second hand on (seh=-1) in the settings")
    wait_for(lambda: not clock.popup_menu(), "the menu to close")


def on_every_workspace(session, binary):
    # The overlay layer belongs to the output, not to a workspace: on workspace 2 (no foot
    # there) the clock shows at its place, and again on workspace 1.
    clock = start_clock(session, binary)
    wait_for(lambda: common.face_shown(session, PLACE), f"the face at its place {PLACE}")
    session.place_pointer(SCREEN_W - 40, SCREEN_H - 40)
    session.swaymsg("workspace", "2")
    wait_for(lambda: session.screenshot().at(SCREEN_W // 2, SCREEN_H // 2) != common.BELOW, "workspace 2 without foot")
    def on_workspace_2():
        image = session.screenshot()
        background = image.at(SCREEN_W - 10, 10)  # the empty workspace's, far from the clock
        return all(image.at(PLACE[0] + x, PLACE[1] + y) != background for x, y in common.DISC)

    wait_for(on_workspace_2, "the face on workspace 2")
    check(clock.proc.poll() is None, "the program ended")
    session.swaymsg("workspace", "1")
    wait_for(lambda: common.face_shown(session, PLACE), "the face on workspace 1 again")


def open_menu(session, clock, at=PLACE, on_face_x=20):
    """The menu from a right press on the face at (on_face_x, 44), the pointer come from the left."""
    on_face = (at[0] + on_face_x, at[1] + 44)
    session.place_pointer(at[0] - 100, on_face[1])
    session.glide(*on_face)
    session.button(True, right=True)
    session.button(False, right=True)
    return wait_for(clock.popup_menu, "the menu from a right press on the face")[0]


def menu_closes_by_a_click_elsewhere(session, binary):
    # The menu is an X11 window, told nothing of a click on a Wayland window: it closes all the
    # same, choosing nothing, and foot has the keyboard again. A sub-menu's items stay clickable.
    # (Escape: menu_closes_by_escape.)
    clock = start_clock(session, binary)
    wait_for(lambda: common.face_shown(session, PLACE), f"the face at its place {PLACE}")
    open_menu(session, clock)
    session.glide(900, 600)
    session.button(True)
    session.button(False)
    wait_for(lambda: not clock.popup_menu(), "a click on foot to close the menu")
    wait_for(lambda: session.focused_app() == "foot", "foot to have the keyboard again")
    check(clock.setting("seh", "seh") in (None, "0"), "closing the menu chose an item")
    # Quick Timer's sub-menu: its first item ("10 sec") starts the quick timer.
    menu = session.info(open_menu(session, clock))
    session.glide(menu["x"] + 20, menu["y"] + 54)  # "Quick Timer", the third item
    sub = wait_for(lambda: [w for w in clock.window_titled("Quick Timer")], "the Quick Timer sub-menu")[0]
    info = session.info(sub)
    session.glide(info["x"] + 10, menu["y"] + 54)
    session.glide(info["x"] + 20, info["y"] + 10)
    session.button(True)
    session.button(False)
    wait_for(lambda: not clock.popup_menu(), "the menu to close with the choice")
    wait_for(lambda: clock.window_titled("quenby dravo Timer"), "the quick timer's box", timeout=20)


def menu_closes_by_escape(session, binary):
    # The menu is an X11 window that Wayland tells nothing of a key: the clear surface over the
    # output takes the keyboard while the menu is open, and Escape there closes the menu, choosing
    # nothing; foot has the keyboard again. Again with another keyboard plugged in after the first
    # was unplugged (the seat without a keyboard for a moment, as a USB keyboard replugged).
    clock = start_clock(session, binary)
    wait_for(lambda: common.face_shown(session, PLACE), f"the face at its place {PLACE}")
    for which in ("the first keyboard", "a keyboard plugged in after the first left"):
        keyboard = session.plug_keyboard()
        open_menu(session, clock)
        wait_for(session.keyboard_off_every_view, f"the menu's clear surface to take {which}")
        session.press_key("Escape")
        wait_for(lambda: not clock.popup_menu(), f"Escape with {which} on the seat to close the menu")
        wait_for(lambda: session.focused_app() == "foot", "foot to have the keyboard again")
        session.unplug_keyboard(keyboard)
    check(clock.setting("seh", "seh") in (None, "0"), "closing the menu chose an item")


class Look:
    """The face's points against the screen as it was before (no foot on the second output)."""

    def __init__(self, session):
        self.session, self.bare = session, session.screenshot()

    def shown(self, at):
        image = self.session.screenshot()
        points = common.clear_of_cursor(self.session, common.DISC, at)
        return all(image.at(at[0] + x, at[1] + y) != self.bare.at(at[0] + x, at[1] + y) for x, y in points)


def place_in_settings(clock):
    return clock.setting("wx", "wx"), clock.setting("wy", "wy")


def drag_onto_the_second_output(session, binary):
    # Two outputs side by side: the clock dragged from the first onto the second shows there and
    # is there again after a restart; with the second output gone it comes back onto the first,
    # and the file keeps the place for when that output returns.
    check(session.width == 2 * SCREEN_W, "the session has one output")
    look = Look(session)
    clock = start_clock(session, binary)
    wait_for(lambda: look.shown(PLACE), f"the face at its place {PLACE}")
    grab = (PLACE[0] + 30, PLACE[1] + 40)
    moved = (1050, 0)
    target = (PLACE[0] + moved[0], PLACE[1] + moved[1])
    session.place_pointer(PLACE[0] - 100, grab[1])
    session.glide(*grab)
    session.button(True)
    session.glide(grab[0] + moved[0], grab[1] + moved[1])
    session.button(False)
    wait_for(lambda: place_in_settings(clock) == (str(target[0]), str(target[1])), f"{target} in the settings")
    session.place_pointer(2 * SCREEN_W - 40, SCREEN_H - 40)
    wait_for(lambda: look.shown(target), f"the face at {target} on the second output")
    clock.proc.terminate()
    clock.proc.wait()
    wait_for(lambda: not look.shown(target), "the face gone with the program")
    clock = start_clock(session, binary, ini=None)
    wait_for(lambda: look.shown(target), f"the face at {target} again after a restart")
    check(place_in_settings(clock) == (str(target[0]), str(target[1])), "the restart changed the stored place")


def back_from_a_gone_output(session, binary):
    # The place stored on the second output, that output gone since: the clock comes onto the
    # nearest place of the first output, and the file keeps the place for when it returns.
    stored = (PLACE[0] + 1050, PLACE[1])
    clock = start_clock(session, binary, ini=f"[wx]\nwx={stored[0]}\n[wy]\nwy={stored[1]}\n")
    back = (SCREEN_W - 88, stored[1])
    wait_for(lambda: common.face_shown(session, back), f"the face on the output there is, at {back}")
    common.pass_over(session, back)
    check(place_in_settings(clock) == (str(stored[0]), str(stored[1])), "the stored place was not kept")


CASES = [
    ("at_its_place_round_above_foot", at_its_place_round_above_foot),
    ("hides_and_comes_back", hides_and_comes_back),
    ("ctrl_drag_moves_and_saves", ctrl_drag_moves_and_saves),
    ("right_press_opens_the_menu", right_press_opens_the_menu),
]

if __name__ == "__main__":
    common.main(CASES + [("drag_onto_the_second_output", drag_onto_the_second_output),
                         ("back_from_a_gone_output", back_from_a_gone_output),
                         ("menu_beside_the_clock", menu_beside_the_clock),
                         ("on_every_workspace", on_every_workspace),
                         ("menu_closes_by_a_click_elsewhere", menu_closes_by_a_click_elsewhere),
                         ("menu_closes_by_escape", menu_closes_by_escape)],
                outputs={"drag_onto_the_second_output": 2})
