#!/usr/bin/env python3
"""Says, for the one who reads a failed test, what the X server holds of the pointer: where it
is, which buttons and modifiers are down, and whether a client has grabbed the pointer or the
keyboard (a menu's grab, or a press that was never released, changes where the next press goes).

    pointer_state.py

Uses libX11 through ctypes; the display is $DISPLAY. Takes each grab for a moment to see
whether it is free, and lets it go at once."""

import ctypes
import ctypes.util
import sys


def main():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int,
                                 ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_ulong]
    x11.XUngrabPointer.argtypes = x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    d = x11.XOpenDisplay(None)
    if not d:
        sys.exit("pointer_state: cannot open the display")
    root = x11.XDefaultRootWindow(d)
    w1, child = ctypes.c_ulong(), ctypes.c_ulong()
    rx, ry, wx, wy, mask = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint()
    x11.XQueryPointer(d, root, ctypes.byref(w1), ctypes.byref(child), ctypes.byref(rx), ctypes.byref(ry),
                      ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
    down = [name for bit, name in ((0x100, "button 1"), (0x200, "button 2"), (0x400, "button 3"),
                                   (0x1, "Shift"), (0x4, "Ctrl"), (0x8, "Alt")) if mask.value & bit]
    results = {0: "free", 1: "held by a client", 3: "not viewable", 4: "frozen"}
    # GrabModeAsync is 1; no confinement, no cursor, CurrentTime.
    pointer = x11.XGrabPointer(d, root, 0, 0, 1, 1, 0, 0, 0)
    if pointer == 0:
        x11.XUngrabPointer(d, 0)
    keyboard = x11.XGrabKeyboard(d, root, 0, 1, 1, 0)
    if keyboard == 0:
        x11.XUngrabKeyboard(d, 0)
    x11.XSync(d, 0)
    print(f"     pointer at ({rx.value}, {ry.value}) over 0x{child.value:x}; down: {', '.join(down) or 'nothing'}; "
          f"pointer grab {results.get(pointer, pointer)}, keyboard grab {results.get(keyboard, keyboard)}")


if __name__ == "__main__":
    main()
