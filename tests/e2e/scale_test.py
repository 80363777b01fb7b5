#!/usr/bin/env python3
"""The clock at the desktop's scale on X11: Xft.dpi 192 in the resource database gives a window
of 176 x 176 screen pixels at twice the stored place, cut to the ellipse at that size and drawn
at that size (not the 1x face doubled); QT_SCALE_FACTOR=1.5 gives 132 x 132, the face drawn at
1.5 (tarnwell-face's, its path in TARNWELL_FACE); the hide zone follows the size, and a drag at
2x stores the place in logical pixels."""

import os
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, check, main, session_case, steadily, wait_for  # noqa: E402
from crisp import FaceReference, detailed_share  # noqa: E402
from drag_test import saved_place  # noqa: E402


def ini_at(x, y):
    return f"[wx]\nwx={x}\n[wy]\nwy={y}\n"


def at_192_dpi(session):
    subprocess.run(["xrdb", "-merge"], input="Xft.dpi: 192\n", env=session.env, text=True, check=True, timeout=10)
    session.move_pointer(900, 700)  # out of the larger zone


@session_case()
def xft_dpi_192_gives_176_pixels_drawn_at_that_size(session, binary):
    at_192_dpi(session)
    clock = Clock(session, binary, ini=ini_at(120, 90), size=176)
    info = clock.info()
    check((info["x"], info["y"], info["w"], info["h"]) == (240, 180, 176, 176), f"placement at 192 dpi: {info}")
    # The ellipse inscribed in (2, 2)-(176, 176): columns and rows 2 to 174.
    check(session.shape(clock.window)["bounding"] == (173, 173, 2, 2), "the shape at 192 dpi")
    wait_for(lambda: detailed_share(session.screenshot(), 240, 180, 172) > 0.5,
             "the face's edges drawn at 2x, not its 1x pixels doubled")


@session_case()
def qt_scale_factor_one_and_a_half_gives_132_pixels(session, binary):
    session.move_pointer(900, 700)
    clock = Clock(session, binary, ini=ini_at(100, 100), env={"QT_SCALE_FACTOR": "1.5"}, size=132)
    info = clock.info()
    check((info["x"], info["y"], info["w"], info["h"]) == (150, 150, 132, 132), f"placement at 1.5: {info}")
    check(session.shape(clock.window)["bounding"] == (129, 129, 2, 2), "the shape at 1.5")
    FaceReference(1.5, env=session.env).wait_drawn(session.screenshot, (150, 150), "the face drawn at 1.5")


@session_case()
def hide_zone_and_drag_at_twice_the_scale(session, binary):
    at_192_dpi(session)
    clock = Clock(session, binary, ini=ini_at(150, 100), size=176)
    wx, wy = 300, 200
    # After startup the zone covers columns wx+1 .. wx+173 and rows wy+1 .. wy+173.
    for inside, outside in [((wx + 173, wy + 80), (wx + 174, wy + 80)), ((wx + 80, wy + 173), (wx + 80, wy + 174))]:
        session.move_pointer(*inside)
        wait_for(lambda: not clock.visible(), f"the clock to hide with the pointer at {inside}")
        session.move_pointer(*outside)
        wait_for(lambda: clock.visible(), f"the clock to show with the pointer at {outside}")
    # Ctrl held, a press on the face's centre and a drag by (100, 60) screen pixels: the place
    # stored is (150 + 50, 100 + 30) logical pixels.
    session.xdotool("keydown", "Control_L")
    try:
        session.move_pointer(wx + 88, wy + 88)
        wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
        session.xdotool("mousedown", "1")
    finally:
        session.xdotool("keyup", "Control_L")
    for step in range(1, 6):
        session.move_pointer(wx + 88 + 20 * step, wy + 88 + 12 * step)
    wait_for(lambda: not clock.visible() or (clock.info()["x"], clock.info()["y"]) == (wx + 100, wy + 60),
             "the window to follow the pointer")
    session.xdotool("mouseup", "1")
    session.move_pointer(900, 700)
    wait_for(lambda: saved_place(clock) == (200, 130), "the place stored in logical pixels")


if __name__ == "__main__":
    main([(f.__name__, f) for f in [xft_dpi_192_gives_176_pixels_drawn_at_that_size,
                                     qt_scale_factor_one_and_a_half_gives_132_pixels,
                                     hide_zone_and_drag_at_twice_the_scale]])
