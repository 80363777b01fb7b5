#!/usr/bin/env python3
"""Moving the clock: Ctrl held, a left press on the face drags the window with the pointer
until the release; the new place goes to the settings file (negative numbers too) and the
next start puts the window there."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, check, main, session_case, steadily, wait_for  # noqa: E402


def drag(session, clock, start, path):
    """Ctrl held for the press only; the pointer then walks the path and the button comes up."""
    session.xdotool("keydown", "Control_L")
    try:
        session.move_pointer(*start)
        wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
        session.xdotool("mousedown", "1")
    finally:
        session.xdotool("keyup", "Control_L")
    for x, y in path:
        session.move_pointer(x, y)
    end = path[-1] if path else start
    # The press landed OFFSET pixels into the window, and the window keeps it under the pointer.
    # With Ctrl up and the pointer in the zone a tick may hide the clock meanwhile: a hidden
    # window is not moved on the screen until it shows again.
    target = end[0] - OFFSET, end[1] - OFFSET
    wait_for(lambda: not clock.visible() or (clock.info()["x"], clock.info()["y"]) == target,
             f"the window to follow the pointer to {target}")
    session.xdotool("mouseup", "1")
    session.move_pointer(600, 600)  # out of the zone at the new place
    wait_for(lambda: clock.visible() and (clock.info()["x"], clock.info()["y"]) == target,
             f"the window shown where it was dropped, {target}")
    return target


OFFSET = 44  # the presses land at the face's centre


def saved_place(clock):
    wx, wy = clock.setting("wx", "wx"), clock.setting("wy", "wy")
    return (int(wx), int(wy)) if wx is not None and wy is not None else None


@session_case()
def drag_moves_and_saves(session, binary):
    clock = Clock(session, binary, ini="[wx]\nwx=300\n[wy]\nwy=300\n")
    target = drag(session, clock, (344, 344), [(380, 360), (420, 400), (450, 420)])
    check(target == (406, 376), f"target {target}")
    wait_for(lambda: saved_place(clock) == target, f"the settings file to hold {target}")
    # The window stays where it was dropped.
    info = clock.info()
    check((info["x"], info["y"]) == target, f"the window after the release: {info}")


@session_case()
def drag_past_the_edges_and_restart(session, binary):
    clock = Clock(session, binary, ini="[wx]\nwx=300\n[wy]\nwy=300\n")
    target = drag(session, clock, (344, 344), [(200, 200), (60, 60), (14, 19)])
    check(target == (-30, -25), f"target {target}")
    wait_for(lambda: saved_place(clock) == target, f"the settings file to hold {target}")
    with open(clock.ini_path, newline="") as f:
        text = f.read()
    check("wx=-30\r\n" in text and "wy=-25\r\n" in text, f"the settings file: {text!r}")
    clock.stop()
    session.move_pointer(600, 600)  # out of the new place's hide zone
    again = Clock(session, binary, folder=clock.folder)
    # The next start shows the whole disc: at the nearest place on the screen, the file unchanged.
    info = again.info()
    check((info["x"], info["y"]) == (0, 0), f"the window after a restart: {info}")
    check(saved_place(again) == target, "the stored place kept")


@session_case()
def press_without_moving_writes_the_place(session, binary):
    clock = Clock(session, binary)  # no settings file: the window stands at (50, 50)
    check(saved_place(clock) is None, "a settings file before any press")
    session.xdotool("keydown", "Control_L")
    try:
        session.move_pointer(94, 94)
        wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
        session.xdotool("click", "1")
        wait_for(lambda: saved_place(clock) == (50, 50), "the unchanged place in the settings file")
        # With Ctrl still held the clock stays, and the press moved nothing.
        info = clock.info()
        check((info["x"], info["y"]) == (50, 50), f"the window after a press: {info}")
    finally:
        session.xdotool("keyup", "Control_L")


if __name__ == "__main__":
    main([
        ("drag_moves_and_saves", drag_moves_and_saves),
        ("drag_past_the_edges_and_restart", drag_past_the_edges_and_restart),
        ("press_without_moving_writes_the_place", press_without_moving_writes_the_place),
    ])
