#!/usr/bin/env python3
"""The clock at the output's scale on Wayland. The layer surface on sway's output at scale 2
(`output ... scale 2`): the face is 176 x 176 pixels of the output at twice the stored place,
drawn at that size rather than the 1x face doubled by the compositor, round, and it hides under
the pointer at its new size. On kwin_wayland's output at 1.5 (fractional scaling with a
viewport): 132 pixels at 1.5 times the place, the face drawn at 1.5, not a face of 88 or 176
pixels resampled. Under mutter (the Xwayland path) with Xft.dpi 192 in Xwayland's resource
database: an X11 window of 176 pixels, drawn at 2x.

Usage: scale_test.py TARNWELL_BINARY [case ...]; the virtual pointer client's path in
TARNWELL_VPOINTER, tarnwell-face's in TARNWELL_FACE.
"""

import os
import subprocess

from wlsession import BELOW, check, wait_for
from nested import NestedSession
from crisp import FaceReference, detailed_share
import harness
import layershell_test
import xwayland_test as common

PLACE = (100, 80)  # logical pixels: (200, 160) of the output's pixels at scale 2
INI = f"[wx]\nwx={PLACE[0]}\n[wy]\nwy={PLACE[1]}\n"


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


def kwin_at_one_and_a_half(session, binary):
    # kwin's output at 1.5 tells a scale of 2 (the integer above) and prefers 1.5 for the surface.
    session.place_pointer(1400, 1000)  # far from the clock
    bare = session.screenshot()
    clock = layershell_test.start_clock(session, binary, ini=INI)
    x, y = round(1.5 * PLACE[0]), round(1.5 * PLACE[1])
    FaceReference(1.5, env=session.env).wait_drawn(session.screenshot, (x, y),
                                                   f"the face at ({x}, {y}) as drawn at 1.5")
    # 132 pixels across: the desktop shows just past the disc, not a larger face.
    img = session.screenshot()
    for px, py in [(66, -2), (-2, 66), (133, 66), (66, 133)]:
        check(img.at(x + px, y + py) == bare.at(x + px, y + py), f"the face reaches ({px}, {py}) of its corner")
    check(img.at(x + 66, y + 3) != bare.at(x + 66, y + 3), "no face at the top of its disc")
    # The hide zone at 1.5 (it ends before wx + 131): the pointer gliding in from the left hides
    # the face by its middle, and past the zone's end the face is back.
    disc = [(66, 6), (6, 66), (125, 66), (66, 125)]

    def shows(want):
        img = session.screenshot()
        return all((img.at(x + px, y + py) != bare.at(x + px, y + py)) == want for px, py in disc)
    session.place_pointer(x - 60, y + 100)
    session.glide(x + 66, y + 100)
    wait_for(lambda: shows(False), "the face hidden with the pointer on it")
    session.glide(x + 200, y + 100)
    wait_for(lambda: shows(True), "the face back with the pointer past the zone")
    # A right press on the face's middle opens its menu: the disc takes the pointer at 1.5.
    session.place_pointer(x + 66, y + 66)
    session.button(True, right=True)
    session.button(False, right=True)
    wait_for(clock.popup_menu, "the menu after a right press on the face")
    session.key("Escape")


def mutter_xwayland_at_xft_dpi_192(session, binary):
    # GNOME's settings daemon sets Xft.dpi on Xwayland at 200 %: the clock takes it as on X11.
    subprocess.run(["xrdb", "-merge"], input="Xft.dpi: 192\n", env=session.env, text=True, check=True, timeout=10)
    session.place_pointer(1000, 740)
    clock = harness.Clock(session, binary, ini=INI, size=176)
    info = session.info(clock.window)
    x, y = 2 * PLACE[0], 2 * PLACE[1]
    check((info["x"], info["y"], info["w"], info["h"]) == (x, y, 176, 176), f"placement at 192 dpi: {info}")
    FaceReference(2, env=session.env).wait_drawn(session.screenshot, (x, y), f"the face at ({x}, {y}) drawn at 2x",
                                                 also=lambda img: detailed_share(img, x, y, 172) > 0.5)


def nested(compositor, case, **options):
    def run(binary):
        session = NestedSession(compositor, **options)
        try:
            case(session, binary)
        except Exception:
            for log in ("compositor", "tarnwell"):
                print(f"--- {log}.log (last lines)\n" + "\n".join(session.log(log).splitlines()[-15:]))
            raise
        finally:
            session.close()
    return run


CASES = [("face_at_twice_the_scale", face_at_twice_the_scale),
         ("drag_at_twice_the_scale_saves_logical_pixels", drag_at_twice_the_scale_saves_logical_pixels)]
# foot does not get past its start under the nested kwin here (kwin_test.py).
NESTED = [("kwin_at_one_and_a_half", nested("kwin", kwin_at_one_and_a_half, foot=False, scale=1.5)),
          ("mutter_xwayland_at_xft_dpi_192", nested("mutter", mutter_xwayland_at_xft_dpi_192))]

if __name__ == "__main__":
    vpointer = os.environ.get("TARNWELL_VPOINTER")
    check(vpointer and os.access(vpointer, os.X_OK), "TARNWELL_VPOINTER names no virtual pointer client")
    harness.main([(name, common.in_session(case, vpointer)) for name, case in CASES] + NESTED)
