#!/usr/bin/env python3
"""The settings file as users' disks hold it: a UTF-16 tarnwell.ini as Notepad saves it
("Unicode": the byte order mark FF FE, CR LF line ends) places the clock, and a Ctrl+drag
writes the new place into it in UTF-16; a named pipe in its place neither hangs the start nor
goes unexplained: the program says once on stderr why its settings were not read."""

import ctypes
import ctypes.util
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Clock, check, main, session_case, steadily, wait_for  # noqa: E402

OFFSET = 44  # presses land at the face's centre


class Xtest:
    """Pointer motion as a mouse makes it (XTEST), so that the program gets raw motion too."""

    def __init__(self, session):
        path = ctypes.util.find_library("Xtst")
        check(path is not None, "libXtst is not installed")
        self.lib = ctypes.CDLL(path)
        self.lib.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                  ctypes.c_ulong]
        self.session = session
        self.xlib = session.xlib
        self.xlib.lib.XFlush.argtypes = [ctypes.c_void_p]

    def move(self, x, y):
        self.lib.XTestFakeMotionEvent(self.xlib.dpy, -1, x, y, 0)
        self.xlib.lib.XFlush(self.xlib.dpy)
        wait_for(lambda: self.session.pointer() == (x, y), f"the pointer at ({x}, {y})")


def notepad_bytes(text):
    """The text as Notepad's "Unicode" saves it: FF FE, then UTF-16LE with CR LF line ends."""
    return b"\xff\xfe" + text.replace("\n", "\r\n").encode("utf-16-le")


def read_utf16_file(path):
    """The settings file's text, which must still be UTF-16LE with its byte order mark."""
    with open(path, "rb") as f:
        data = f.read()
    check(data.startswith(b"\xff\xfe") and len(data) % 2 == 0, f"the file is no longer UTF-16LE: {data!r}")
    return data[2:].decode("utf-16-le")


def new_folder_with(session, binary, name, make):
    folder = os.path.join(session.tmp, name)
    os.makedirs(folder)
    make(os.path.join(folder, "tarnwell.ini"))
    return folder


@session_case()
def utf16_file_places_the_clock_and_a_drag_keeps_it_utf16(session, binary):
    original = "; \u00e9t\u00e9\n[wx]\nwx=300\n[wy]\nwy=250\n[seh]\nseh=0\n"

    def write(path):
        with open(path, "wb") as f:
            f.write(notepad_bytes(original))

    folder = new_folder_with(session, binary, "utf16", write)
    session.move_pointer(700, 600)  # far from the stored place
    clock = Clock(session, binary, folder=folder)
    info = wait_for(lambda: (lambda i: i if (i["x"], i["y"]) == (300, 250) else None)(clock.info()),
                    "the window at the place the UTF-16 file holds")
    check((info["x"], info["y"]) == (300, 250), f"the window: {info}")

    xtest = Xtest(session)
    session.xdotool("keydown", "Control_L")
    try:
        xtest.move(344, 294)
        wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
        session.xdotool("mousedown", "1")
    finally:
        session.xdotool("keyup", "Control_L")
    for x, y in [(360, 310), (400, 350), (420, 380)]:
        xtest.move(x, y)
    target = (420 - OFFSET, 380 - OFFSET)
    wait_for(lambda: (clock.info()["x"], clock.info()["y"]) == target, f"the window to follow the pointer to {target}")
    session.xdotool("mouseup", "1")

    expected = original.replace("wx=300", f"wx={target[0]}").replace("wy=250", f"wy={target[1]}").replace("\n", "\r\n")
    wait_for(lambda: read_utf16_file(clock.ini_path) == expected, "the new place in the UTF-16 file")

    # The next start reads the place back from the UTF-16 file.
    clock.stop()
    xtest.move(700, 600)
    again = Clock(session, binary, folder=folder)
    wait_for(lambda: (again.info()["x"], again.info()["y"]) == target, f"the window at {target} after a restart")
    check("tarnwell:" not in again.log(), f"the program complained: {again.log()!r}")


@session_case()
def named_pipe_in_its_place_starts_the_clock_and_says_why(session, binary):
    folder = new_folder_with(session, binary, "fifo", os.mkfifo)
    session.move_pointer(700, 600)
    clock = Clock(session, binary, folder=folder)  # the window appearing at all: no hang
    info = clock.info()
    check((info["x"], info["y"]) == (50, 50), f"the window without readable settings: {info}")
    # The start reads three keys; the reason is said once.
    path = os.path.join(folder, "tarnwell.ini")
    said = f'tarnwell: the settings in "{path}" were not read: it is a named pipe, not a regular file\n'
    wait_for(lambda: said in clock.log(), "the reason on stderr")
    # A Ctrl+click saves the place: that fails too, and is said once as well.
    session.xdotool("keydown", "Control_L")
    try:
        session.move_pointer(94, 94)
        wait_for(steadily(clock.visible), "the clock under the pointer with Ctrl held")
        session.xdotool("click", "1")
        session.xdotool("click", "1")
    finally:
        session.xdotool("keyup", "Control_L")
    not_saved = f'tarnwell: a setting was not saved to "{path}": it is a named pipe, not a regular file\n'
    wait_for(lambda: not_saved in clock.log(), "the failed save on stderr")
    check(os.path.exists(path) and not os.path.isfile(path), "the pipe was replaced")
    clock.stop()
    log = clock.log()
    check(log.count(said) == 1 and log.count(not_saved) == 1, f"said more than once: {log!r}")


if __name__ == "__main__":
    main([
        ("utf16_file_places_the_clock_and_a_drag_keeps_it_utf16", utf16_file_places_the_clock_and_a_drag_keeps_it_utf16),
        ("named_pipe_in_its_place_starts_the_clock_and_says_why", named_pipe_in_its_place_starts_the_clock_and_says_why),
    ])
