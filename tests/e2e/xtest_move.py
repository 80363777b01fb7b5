#!/usr/bin/env python3
"""Moves the pointer as a mouse moves it: XTEST motion events (which make XInput 2 raw motion,
as a real device does; a warp makes none), in small steps from where it is to (X, Y).

    xtest_move.py X Y [STEPS]

Uses libX11 and libXtst through ctypes; the display is $DISPLAY. Returns when the server has
the pointer at (X, Y)."""

import ctypes
import ctypes.util
import sys
import time


def _lib(name, soname):
    path = ctypes.util.find_library(name) or soname
    return ctypes.CDLL(path)


def move(x, y, steps=8):
    x11 = _lib("X11", "libX11.so.6")
    xtst = _lib("Xtst", "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    d = x11.XOpenDisplay(None)
    if not d:
        sys.exit("xtest_move: cannot open the display")
    root = x11.XDefaultRootWindow(d)

    def where():
        w1, w2 = ctypes.c_ulong(), ctypes.c_ulong()
        rx, ry, wx, wy = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        mask = ctypes.c_uint()
        x11.XQueryPointer(d, root, ctypes.byref(w1), ctypes.byref(w2), ctypes.byref(rx), ctypes.byref(ry),
                          ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
        return rx.value, ry.value

    x0, y0 = where()
    for i in range(1, steps + 1):
        # A mouse reports every few milliseconds while it moves.
        xtst.XTestFakeMotionEvent(d, -1, x0 + (x - x0) * i // steps, y0 + (y - y0) * i // steps, 0)
        x11.XSync(d, 0)
        time.sleep(0.004)
    ok = where() == (x, y)
    x11.XCloseDisplay(d)
    if not ok:
        sys.exit(f"xtest_move: the pointer did not reach ({x}, {y})")


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    move(int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]) if len(sys.argv) == 4 else 8)
