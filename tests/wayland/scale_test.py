#!/usr/bin/env python3
"""The clock's layer surface on an output at scale 2 (sway's `output ... scale 2`): the face is
176 x 176 pixels of the output at twice the stored place, drawn at that size rather than the
1x face doubled by the compositor, round, and it hides under the pointer at its new size.

Usage: scale_test.py TARNWELL_BINARY [case ...]; the virtual pointer client's path in
TARNWELL_VPOINTER.
"""

import os
import subprocess

from wlsession import BELOW, check, wait_for
import layershell_test
import xwayland_test as common

PLACE = (100, 80)  # logical pixels: (200, 160) of the output's pixels at scale 2
INI = f"[wx]\nwx={PLACE[0]}\n[wy]\nwy={PLACE[1]}\n"


def detailed_share(img, x0, y0, size):
    """Of the 2 x 2 blocks of the square at (x0, y0) on an edge (differing from the block to the
    right or below), the share that is not one colour: none for a doubled 1x face."""
    edges = detailed = 0
    for by in range(0, size - 2, 2):
        for bx in range(0, size - 2, 2):
            a = img.at(x0 + bx, y0 + by)
            if a == img.at(x0 + bx + 2, y0 + by) and a == img.at(x0 + bx, y0 + by + 2):
                continue
            edges += 1
            detailed += len({img.at(x0 + bx + i, y0 + by + j) for i in (0, 1) for j in (0, 1)}) > 1
    return detailed / max(edges, 1)


def face_at_twice_the_scale(session, binary):
    session.swaymsg("output", "HEADLESS-1", "scale", "2")
    session.place_pointer(500, 380)  # far from the clock
    layershell_test.start_clock(session, binary, ini=INI)
    x, y = 2 * PLACE[0], 2 * PLACE[1]

    def drawn():
        img = session.screenshot()
        # The disc's far points show the face; the corners of the 176 x 176 square show foot.
        disc = [(88, 6), (6, 88), (169, 88), (88, 169), (88, 88)]
        corners = [(1, 1), (174, 1), (1, 174), (174, 174)]
        return (all(img.at(x + i, y + j) != BELOW for i, j in disc) and
                all(img.at(x + i, y + j) == BELOW for i, j in corners) and detailed_share(img, x, y, 172) > 0.5)
    wait_for(drawn, "the face at (200, 160), 176 x 176, drawn at 2x")
    # Outside its 176 pixels the output shows foot: not a larger face.
    img = session.screenshot()
    check(img.at(x + 180, y + 88) == BELOW and img.at(x + 88, y + 180) == BELOW, "the face reaches past 176 pixels")
    if os.environ.get("TARNWELL_SCALE_SHOT"):
        with open(os.environ["TARNWELL_SCALE_SHOT"], "wb") as f:  # to look at
            f.write(subprocess.run(["grim", "-"], env=session.env, capture_output=True, timeout=30).stdout)

    # The hide zone at 2x: the pointer near the face's lower right, well inside the 1x zone's
    # reach doubled, hides it; away, it comes back.
    def shows(want):
        img = session.screenshot()
        return all((img.at(x + i, y + j) != BELOW) == want for i, j in [(88, 6), (6, 88), (88, 88)])
    # As a mouse comes: from left of the clock, gliding in. The virtual pointer's absolute places
    # are the output's pixels, its relative steps the compositor's logical ones, half as many:
    # 90 steps from (wx - 40, wy + 100) end at (wx + 140, wy + 100), inside the zone at 2x only.
    session.place_pointer(x - 40, y + 100)
    session.glide(x - 40 + 90, y + 100)
    wait_for(lambda: shows(False), "the face hidden with the pointer at (wx + 140, wy + 100)")
    # On to (wx + 180, wy + 100), past the zone's limit wx + 174: the face comes back.
    session.glide(x - 40 + 110, y + 100)
    wait_for(lambda: shows(True), "the face back with the pointer past the zone")

def drag_at_twice_the_scale_saves_logical_pixels(session, binary):
    # Ctrl held, the face dragged by (65, -45) of the compositor's logical steps: the clock moves
    # by (130, -90) of the output's pixels, and the place stored is (100 + 65, 80 - 45).
    session.swaymsg("output", "HEADLESS-1", "scale", "2")
    session.place_pointer(500, 380)
    clock = layershell_test.start_clock(session, binary, ini=INI)
    x, y = 2 * PLACE[0], 2 * PLACE[1]
    wait_for(lambda: session.screenshot().at(x + 88, y + 88) != BELOW, "the face at (200, 160)")
    session.place_pointer(x - 100, y + 80)  # logical (50, 120), left of the clock
    ctrl = session.hold_ctrl()
    try:
        session.glide(x - 100 + 80, y + 80)  # 80 logical steps: logical (130, 120), on the face
        session.button(True)
        session.glide(x - 100 + 80 + 65, y + 80 - 45)
        session.button(False)
    finally:
        session.release_ctrl(ctrl)
    wait_for(lambda: (clock.setting("wx", "wx"), clock.setting("wy", "wy")) == ("165", "35"),
             "the new place (165, 35) in logical pixels in the settings")


CASES = [("face_at_twice_the_scale", face_at_twice_the_scale),
         ("drag_at_twice_the_scale_saves_logical_pixels", drag_at_twice_the_scale_saves_logical_pixels)]

if __name__ == "__main__":
    common.main(CASES)
