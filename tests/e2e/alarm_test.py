#!/usr/bin/env python3
"""Alarm boxes: a slot that is on announces itself in its minute with a box titled
"quenby dravo Timer", above other windows; the clock keeps going and may hide meanwhile; a
box of a later minute opens over the earlier one; Return dismisses a box."""

import os
import re
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, check, main, session_case, wait_for  # noqa: E402

TITLE = "quenby dravo Timer"
WX, WY = 300, 300


def face(session):
    img = session.screenshot()
    return b"".join(bytes(img.at(WX + i, WY + j)) for j in range(88) for i in range(88))


def stacking(session):
    out = session.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


@session_case()
def boxes_at_their_minutes(session, binary):
    # Start early enough in a minute that the first box opens within it.
    wait_for(lambda: time.localtime().tm_sec < 50, "a minute with ten seconds to go", timeout=15)
    now = time.time()
    this_minute = time.localtime(now)
    next_start = now - this_minute.tm_sec + 60  # close enough: the boundary is in the same second
    next_minute = time.localtime(next_start)
    ini = (f"[wx]\nwx={WX}\n[wy]\nwy={WY}\n[seh]\nseh=-1\n[timer]\n"
           f"cc1=1\nct1={this_minute.tm_hour}\ncm1={this_minute.tm_min}\n"
           f"cc2=1\nct2={next_minute.tm_hour}\ncm2={next_minute.tm_min}\n")
    session.move_pointer(700, 600)
    clock = Clock(session, binary, ini=ini)

    # Started within the minute of slot 1: its box opens at the first tick.
    first = wait_for(lambda: clock.window_titled(TITLE), "the box of slot 1")[0]
    check(time.localtime().tm_min == this_minute.tm_min or time.time() < next_start + 1,
          "the box of slot 1 came in another minute")
    check("_NET_WM_STATE_ABOVE" in session.net_wm_state(first), "the box is not kept above other windows")

    # The clock hides under the pointer and comes back; the box stays.
    session.move_pointer(WX + 44, WY + 44)
    wait_for(lambda: not clock.visible(), "the clock to hide with a box open")
    check(clock.window_titled(TITLE) == [first], "hiding the clock hid the box")
    session.move_pointer(700, 600)
    wait_for(clock.visible, "the clock to come back with a box open")

    # The face keeps moving while the box is open (the second hand is on).
    start = face(session)
    wait_for(lambda: face(session) != start, "the second hand to move while the box is open", timeout=5)

    # Slot 2's box opens at the next minute, over the first one.
    boxes = wait_for(lambda: len(clock.window_titled(TITLE)) == 2 and clock.window_titled(TITLE),
                     "the box of slot 2", timeout=75)
    check(time.time() >= next_start - 1, "the box of slot 2 opened before its minute")
    second = [b for b in boxes if b != first][0]
    order = stacking(session)
    check(order.index(second) > order.index(first), f"the later box is not above the earlier one: {order}")

    # Return dismisses the box that has the focus: the later one, then the earlier one.
    wait_for(lambda: session.focus_window() == second, "the later box to have the focus")
    session.xdotool("key", "Return")
    wait_for(lambda: clock.window_titled(TITLE) == [first], "Return to dismiss the later box")
    session.xdotool("windowactivate", "--sync", first)
    wait_for(lambda: session.focus_window() == first, "the earlier box to have the focus")
    session.xdotool("key", "Return")
    # The check that opened the earlier box goes on with slot 2, sampling the time afresh: it
    # is slot 2's minute now, so slot 2 is announced once more.
    third = wait_for(lambda: [b for b in clock.window_titled(TITLE) if b not in (first, second)],
                     "the interrupted check to announce slot 2")[0]
    check(time.localtime(time.time()).tm_min == next_minute.tm_min, "the test ran past slot 2's minute")
    check(first not in clock.window_titled(TITLE), "Return did not dismiss the earlier box")
    wait_for(lambda: session.focus_window() == third, "the new box to have the focus")
    session.xdotool("key", "Return")
    wait_for(lambda: not clock.window_titled(TITLE), "Return to dismiss the last box")
    check(clock.proc.poll() is None, "the program ended with the boxes")


@session_case()
def quick_timer_box(session, binary):
    clock = Clock(session, binary, ini=f"[wx]\nwx={WX}\n[wy]\nwy={WY}\n")
    icon = wait_for(clock.tray_icon, "the icon docked in the tray host")
    info = session.info(icon)
    session.move_pointer(info["x"] + info["w"] // 2, info["y"] + info["h"] // 2)
    session.xdotool("click", "3")
    wait_for(clock.popup_menu, "the pop-up menu")
    # Second Hand, Timer Setting ..., Quick Timer; its sub-menu opens on "10 sec".
    session.xdotool("key", "Down", "Down", "Down", "Right", "Return")
    wait_for(lambda: not clock.popup_menu(), "the menu to close")
    chosen = time.monotonic()
    box = wait_for(lambda: clock.window_titled(TITLE), "the quick timer's box", timeout=20)[0]
    waited = time.monotonic() - chosen
    check(9.5 <= waited <= 12, f"the quick timer's box came {waited:.1f} s after the choice, not 10 s")
    wait_for(lambda: session.focus_window() == box, "the box to have the focus")
    session.xdotool("key", "Return")
    wait_for(lambda: not clock.window_titled(TITLE), "Return to dismiss the box")


if __name__ == "__main__":
    main([("boxes_at_their_minutes", boxes_at_their_minutes), ("quick_timer_box", quick_timer_box)])
